/*
 * Runs a task nobody awaits inside a wrapper coroutine that catches what it throws and logs it at
 * debug level.
 */
#include "screens/main/shell/main_task.h"

#include "platform/exception_text.h"

#include <QLoggingCategory>

namespace corvane::screens {

namespace {

Q_LOGGING_CATEGORY(lcMainTask, "corvane.ui.main")

QCoro::Task<void> runLogged(QCoro::Task<void> task, QString what) {
    try {
        co_await std::move(task);
    } catch (...) {
        // The catch covers any exception type, because the caller has dropped the task and could
        // not receive it.
        qCDebug(lcMainTask).noquote() << what + QStringLiteral(" failed: ") +
                                             platform::exceptionText(std::current_exception());
    }
}

}  // namespace

void startUnawaited(QCoro::Task<void> task, QString what) { runLogged(std::move(task), std::move(what)); }

}  // namespace corvane::screens
