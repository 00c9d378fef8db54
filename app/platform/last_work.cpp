#include "platform/last_work.h"

#include "platform/unawaited_task.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace corvane::platform {

namespace {

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> runCounted(QCoro::Task<void> task, std::function<void()> ended) {
    try {
        co_await std::move(task);
    } catch (...) {
        ended();
        throw;
    }
    ended();
}

}  // namespace

void LastWork::start(QCoro::Task<void> task, QString what) {
    ++_running;
    const QPointer<LastWork> self(this);
    std::function<void()> ended = [self] {
        if (self) self->_ended();
    };
    QCoro::Task<void> counted = runCounted(std::move(task), std::move(ended));
    startUnawaited(std::move(counted), std::move(what));
}

void LastWork::_ended() {
    if (--_running == 0) emit settled();
}

bool LastWork::settle(std::chrono::milliseconds bound) {
    if (_running == 0) return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(this, &LastWork::settled, &loop, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(bound);
    // Work that ended while the timer was armed has already settled.
    if (_running > 0) loop.exec();
    return _running == 0;
}

}  // namespace corvane::platform
