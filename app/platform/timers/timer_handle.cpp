/*
 * Keeps at most one timer running by pairing the source's cancel function with a shared flag that
 * the callback checks before firing.
 */
#include "platform/timers/timer_handle.h"

#include <utility>

namespace corvane::platform {

void TimerHandle::startOnce(TimerSource& source, std::chrono::milliseconds delay, std::function<void()> fire) {
    _start(source, delay, false, std::move(fire));
}

void TimerHandle::startRepeating(TimerSource& source, std::chrono::milliseconds period, std::function<void()> fire) {
    _start(source, period, true, std::move(fire));
}

void TimerHandle::_start(TimerSource& source, std::chrono::milliseconds delay, bool repeat,
                         std::function<void()> fire) {
    cancel();
    auto pending = std::make_shared<bool>(true);
    _pending = pending;
    // The callback shares the flag and does not capture this, so a late call after the handle has
    // gone still reads valid memory.
    _cancel = source.start(delay, repeat, [pending, repeat, fire = std::move(fire)] {
        if (!*pending) return;
        // Cleared before fire(), so isActive() is already false inside it.
        if (!repeat) *pending = false;
        fire();
    });
}

void TimerHandle::cancel() {
    if (_pending) *_pending = false;
    _pending.reset();
    // Emptied before the call, so a nested cancel() finds nothing left to do.
    if (auto cancel = std::exchange(_cancel, nullptr)) cancel();
}

}  // namespace corvane::platform
