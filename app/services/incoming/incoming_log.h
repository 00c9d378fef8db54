#pragma once

#include <QLoggingCategory>
#include <exception>

namespace corvane::services {

Q_DECLARE_LOGGING_CATEGORY(lcIncoming)

// Logs a failed incoming step nobody waits for (handed to platform::startUnawaited).
void logIncomingStepFailure(std::exception_ptr error);

// Logs a failed step with the error's type and, unless `withText` is off, its message.
void logIncomingFailure(const char* what, std::exception_ptr error, bool withText = true);

}  // namespace corvane::services
