/*
 * Runs a task nobody waits for inside a wrapper coroutine, which catches whatever the task throws
 * and logs it.
 */
#include "screens/setup/shell/setup_task.h"

#include "platform/exception_text.h"

#include <QLoggingCategory>

namespace corvane::screens::setup {

namespace {

Q_LOGGING_CATEGORY(lcSetupTask, "corvane.ui.setup")

QCoro::Task<void> runLogged(QCoro::Task<void> task, QString what) {
    try {
        // The task and its text are by-value parameters, so they live in this coroutine's frame
        // while it is suspended.
        co_await std::move(task);
    } catch (...) {
        qCDebug(lcSetupTask).noquote() << what + QStringLiteral(" failed: ") +
                                              platform::exceptionText(std::current_exception());
    }
}

}  // namespace

void startSetupTask(QCoro::Task<void> task, QString what) { runLogged(std::move(task), std::move(what)); }

}  // namespace corvane::screens::setup
