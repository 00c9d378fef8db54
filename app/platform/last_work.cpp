/*
 * Counts running coroutines in a map by id and can hold its caller in a nested event loop until
 * the map, or the part of it that needs the screens, is empty. Both ways to start share one path,
 * which enters the work, wraps it so that a return and an exception alike report its end, and
 * hands it off unawaited. The reported end removes the entry and emits the signal that wakes a
 * waiting settle, which then asks its question again.
 */
#include "platform/last_work.h"

#include "platform/unawaited_task.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace corvane::platform {

namespace {

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> runCounted(QCoro::Task<void> task, std::function<void()> ended) {
    try {
        co_await std::move(task);
    } catch (...) {
        // Reported before the rethrow, or failed work would stay listed and a settle would wait
        // out its bound for it.
        ended();
        throw;
    }
    ended();
}

}  // namespace

void LastWork::start(QCoro::Task<void> task, QString what) { _start(std::move(task), Entry{std::move(what), false}); }

void LastWork::startWhileScreensLive(QCoro::Task<void> task, QString what) {
    _start(std::move(task), Entry{std::move(what), true});
}

void LastWork::_start(QCoro::Task<void> task, Entry entry) {
    const quint64 id = ++_next;
    QString what = entry.what;
    // Entered before the task is wrapped: one that ends without suspending reports its id at once
    // and must find it here.
    _running.insert(id, std::move(entry));
    const QPointer<LastWork> self(this);
    std::function<void()> ended = [self, id] {
        if (self) self->_ended(id);
    };
    QCoro::Task<void> counted = runCounted(std::move(task), std::move(ended));
    startUnawaited(std::move(counted), std::move(what));
}

QStringList LastWork::runningNames() const {
    QStringList names;
    for (const Entry& entry : _running) names << entry.what;
    return names;
}

void LastWork::_ended(quint64 id) {
    if (_running.remove(id) == 0) return;
    // A slot on this signal may start more work, so emptiness is asked only afterwards.
    emit ended();
    if (_running.isEmpty()) emit settled();
}

bool LastWork::_screenWorkRunning() const {
    return std::any_of(_running.begin(), _running.end(), [](const Entry& entry) { return entry.needsScreens; });
}

bool LastWork::settle(std::chrono::milliseconds bound) { return _settleWhile(&LastWork::_anyRunning, bound); }

bool LastWork::settleScreenWork(std::chrono::milliseconds bound) {
    return _settleWhile(&LastWork::_screenWorkRunning, bound);
}

bool LastWork::_settleWhile(bool (LastWork::*busy)() const, std::chrono::milliseconds bound) {
    const QDeadlineTimer deadline(bound);
    while ((this->*busy)() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(this, &LastWork::ended, &loop, &QEventLoop::quit);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Rounded up: 0.4 ms left arms 1 ms, where 0 would spin the loop until the deadline.
        limit.start(std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
        // Work that ended while the timer was armed has already been counted.
        if ((this->*busy)()) loop.exec();
    }
    return !(this->*busy)();
}

}  // namespace corvane::platform
