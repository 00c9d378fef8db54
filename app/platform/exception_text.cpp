/*
 * Rethrows the stored failure to reach its type, reads a standard message as UTF-8 and otherwise
 * answers the fallback.
 */
#include "platform/exception_text.h"

namespace corvane::platform {

QString exceptionText(const std::exception_ptr& error, const QString& fallback) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return fallback;
}

}  // namespace corvane::platform
