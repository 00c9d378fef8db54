#include "platform/unawaited_task.h"

#include "platform/exception_text.h"
#include "platform/platform_log.h"

#include <QLoggingCategory>

namespace corvane::platform {

namespace {

QCoro::Task<void> runLogged(QCoro::Task<void> task, QString what) {
    try {
        co_await std::move(task);
    } catch (...) {
        qCDebug(lcUnawaited).noquote() << what + QStringLiteral(" failed: ") + exceptionText(std::current_exception());
    }
}

QCoro::Task<void> runReported(QCoro::Task<void> task, std::function<void(std::exception_ptr)> failed) {
    try {
        co_await std::move(task);
    } catch (...) {
        if (failed) failed(std::current_exception());
    }
}

// The one place a started task is let go: QCoro keeps its frame until it ends, and the
// frame catches whatever it throws.
void letRun(QCoro::Task<void> /*running*/) {}

}  // namespace

void startUnawaited(QCoro::Task<void> task, QString what) { letRun(runLogged(std::move(task), std::move(what))); }

void startUnawaited(QCoro::Task<void> task, std::function<void(std::exception_ptr)> failed) {
    letRun(runReported(std::move(task), std::move(failed)));
}

}  // namespace corvane::platform
