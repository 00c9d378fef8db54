/*
 * Turns a caught exception into a kind and a message for the log lines by rethrowing it and
 * letting the first matching handler name it.
 */
#include "services/window/window_errors.h"

#include "platform/bounded_task.h"
#include "platform/window_ops.h"

namespace corvane::services {

ErrorDescription describeError(std::exception_ptr error) {
    try {
        // Rethrowing a null pointer is not allowed, so an empty one falls through to the last
        // return.
        if (error) std::rethrow_exception(error);
    } catch (const WindowStateError& e) {
        return {QStringLiteral("StateError"), QString::fromStdString(e.what())};
    } catch (const WindowStoreError& e) {
        return {QStringLiteral("PreferenceError"), QString::fromStdString(e.what())};
    } catch (const platform::TimeoutError& e) {
        return {QStringLiteral("TimeoutException"), QString::fromStdString(e.what())};
    } catch (const platform::WindowPlatformError& e) {
        return {QStringLiteral("PlatformException"), QString::fromStdString(e.what())};
    } catch (const std::exception& e) {
        // Stays below the specific handlers: the first match wins, and this one would also catch
        // the window errors.
        return {QStringLiteral("Exception"), QString::fromStdString(e.what())};
    } catch (...) {
        return {QStringLiteral("Exception"), QStringLiteral("unknown failure")};
    }
    return {QStringLiteral("Exception"), QStringLiteral("unknown failure")};
}

}  // namespace corvane::services
