#pragma once

// Waits and bounds on a TimerSource, so a sequence's time-outs and pauses run on
// the clock a test moves by hand.

#include "platform/bounded_task.h"
#include "platform/timers/timer_source.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace corvane::platform {

// Completes once `delay` has passed on the source.
inline QCoro::Task<void> waitOn(std::shared_ptr<TimerSource> timers, std::chrono::milliseconds delay) {
    auto notifier = std::make_shared<detail::BoundNotifier>();
    const std::weak_ptr<detail::BoundNotifier> weak = notifier;
    // Held here: a source made for this wait owns its timer.
    const std::shared_ptr<TimerSource> source = timerSourceOr(std::move(timers));
    const TimerSource::Cancel cancel = source->start(delay, false, [weak] {
        if (auto n = weak.lock()) emit n->finished(true);
    });
    co_await qCoro(notifier.get(), &detail::BoundNotifier::finished);
    cancel();
}

// As boundedBy, with the bound measured on the source: the task's result, or
// TimeoutError naming `what` when the bound runs out first; the task goes on and
// its late result is dropped.
template <typename T>
QCoro::Task<T> boundedOn(std::shared_ptr<TimerSource> timers, QCoro::Task<T> task, std::chrono::milliseconds bound,
                         QString what) {
    auto state = std::make_shared<detail::BoundState<T>>();
    startUnawaited(detail::runDetached<T>(std::move(task), state), QStringLiteral("bounded task"));
    if (!state->done) {
        const std::weak_ptr<detail::BoundState<T>> weak = state;
        const std::shared_ptr<TimerSource> source = timerSourceOr(std::move(timers));
        const TimerSource::Cancel cancel = source->start(bound, false, [weak] {
            if (auto s = weak.lock()) emit s->notifier.finished(false);
        });
        co_await qCoro(&state->notifier, &detail::BoundNotifier::finished);
        cancel();
    }
    if (!state->done)
        throw TimeoutError(QStringLiteral("%1 timed out after %2 ms").arg(what).arg(bound.count()).toStdString());
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*state->value);
}

}  // namespace corvane::platform
