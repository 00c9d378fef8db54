#include "platform/unawaited_task.h"

#include "platform/exception_text.h"
#include "platform/platform_log.h"

#include <QLoggingCategory>

namespace corvane::platform {

namespace {

QCoro::Task<void> runReported(QCoro::Task<void> task, std::function<void(std::exception_ptr)> failed) {
    try {
        co_await std::move(task);
    } catch (...) {
        if (failed) failed(std::current_exception());
    }
}

}  // namespace

void startUnawaited(QCoro::Task<void> task, QString what) {
    startUnawaited(std::move(task), [what = std::move(what)](const std::exception_ptr& error) {
        qCDebug(lcUnawaited).noquote() << what + QStringLiteral(" failed: ") + exceptionText(error);
    });
}

void startUnawaited(QCoro::Task<void> task, std::function<void(std::exception_ptr)> failed) {
    // The one place a started task is let go (scripts/check-coroutines knows it by name):
    // QCoro keeps its frame until it ends, and the frame catches whatever it throws.
    [[maybe_unused]] const QCoro::Task<void> running = runReported(std::move(task), std::move(failed));
}

}  // namespace corvane::platform
