#pragma once

#include "platform/timers/timer_source.h"

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::screens {

// One timer field of the main screen: pending or not, cancelled on disposal.
// Runs on the screen's timer source so tests can move time by hand.
class MainTimer {
public:
    MainTimer() = default;
    MainTimer(const MainTimer&) = delete;
    MainTimer& operator=(const MainTimer&) = delete;
    ~MainTimer() { cancel(); }

    // Replaces any pending run.
    void startOnce(platform::TimerSource& source, std::chrono::milliseconds delay, std::function<void()> fire);
    void startRepeating(platform::TimerSource& source, std::chrono::milliseconds period, std::function<void()> fire);
    void cancel();
    // A one-shot that has not fired yet, or a repeating timer not cancelled.
    bool isActive() const { return _pending && *_pending; }

private:
    void start(platform::TimerSource& source, std::chrono::milliseconds delay, bool repeat, std::function<void()> fire);

    platform::TimerSource::Cancel _cancel;
    std::shared_ptr<bool> _pending;
};

}  // namespace corvane::screens
