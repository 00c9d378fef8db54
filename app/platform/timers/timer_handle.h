#pragma once

#include "platform/timers/timer_source.h"

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::platform {

// One timer a component holds: pending or not, cancelled when it goes.
// Runs on a timer source so tests can move time by hand.
class TimerHandle {
public:
    TimerHandle() = default;
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { cancel(); }

    // Replaces any pending run.
    void startOnce(TimerSource& source, std::chrono::milliseconds delay, std::function<void()> fire);
    void startRepeating(TimerSource& source, std::chrono::milliseconds period, std::function<void()> fire);
    void cancel();
    // A one-shot that has not fired yet, or a repeating timer not cancelled.
    bool isActive() const { return _pending && *_pending; }

private:
    void _start(TimerSource& source, std::chrono::milliseconds delay, bool repeat, std::function<void()> fire);

    TimerSource::Cancel _cancel;
    std::shared_ptr<bool> _pending;
};

}  // namespace corvane::platform
