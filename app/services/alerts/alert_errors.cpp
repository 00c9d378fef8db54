/*
 * Turns a caught exception into a kind and a text for the log by rethrowing it and matching its
 * type.
 */
#include "services/alerts/alert_errors.h"

#include "platform/audio/alert_player.h"
#include "platform/bounded_task.h"
#include "platform/notify/toast_ops.h"

namespace corvane::services {

AlertErrorText describeAlertError(std::exception_ptr error) {
    try {
        // A null error throws nothing and, like a thrown value that is no std::exception, ends at
        // the "unknown failure" line.
        if (error) std::rethrow_exception(error);
    } catch (const platform::AudioError& e) {
        return {QStringLiteral("AudioError"), QString::fromStdString(e.what())};
    } catch (const platform::NotificationError& e) {
        return {QStringLiteral("NotificationError"), QString::fromStdString(e.what())};
    } catch (const platform::TimeoutError& e) {
        return {QStringLiteral("TimeoutException"), QString::fromStdString(e.what())};
    } catch (const PrimerDisposedError& e) {
        // Has to stand before std::exception, its base, which would otherwise report it as a plain
        // "Exception".
        return {QStringLiteral("StateError"), QString::fromStdString(e.what())};
    } catch (const std::exception& e) {
        return {QStringLiteral("Exception"), QString::fromStdString(e.what())};
    } catch (...) {
    }
    return {QStringLiteral("Exception"), QStringLiteral("unknown failure")};
}

}  // namespace corvane::services
