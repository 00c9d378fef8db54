/*
 * Runs each timer as a QTimer owned by a private QObject and hands back a function that stops it.
 */
#include "platform/timers/timer_source.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace corvane::platform {

TimerSource::~TimerSource() = default;

QtTimerSource::QtTimerSource() : _owner(std::make_unique<QObject>()) {}

// Defined here because destroying _owner needs the full QObject type, which the header only
// forward-declares.
QtTimerSource::~QtTimerSource() = default;

TimerSource::Cancel QtTimerSource::start(std::chrono::milliseconds delay, bool repeat, std::function<void()> fire) {
    auto* timer = new QTimer(_owner.get());
    timer->setSingleShot(!repeat);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, fire = std::move(fire)] {
        // Deletion is deferred to the event loop, so the timer and this callback outlast fire().
        if (!repeat) timer->deleteLater();
        fire();
    });
    timer->start(delay);
    // Turns null once the timer is deleted, which makes a late or repeated cancel do nothing.
    QPointer<QTimer> guard(timer);
    return [guard] {
        if (!guard) return;
        guard->stop();
        guard->deleteLater();
    };
}

std::shared_ptr<TimerSource> timerSourceOr(std::shared_ptr<TimerSource> source) {
    if (source) return source;
    return std::make_shared<QtTimerSource>();
}

}  // namespace corvane::platform
