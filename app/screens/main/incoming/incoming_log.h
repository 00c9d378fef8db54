#pragma once

#include <QCoroTask>
#include <QLoggingCategory>

namespace corvane::screens {

Q_DECLARE_LOGGING_CATEGORY(lcIncoming)

// Runs an incoming step nobody waits for; a failure is logged and goes no further.
QCoro::Task<void> runIncomingStep(QCoro::Task<void> task);

// Logs a failed step with the error's type and, unless `withText` is off, its message.
void logIncomingFailure(const char* what, std::exception_ptr error, bool withText = true);

}  // namespace corvane::screens
