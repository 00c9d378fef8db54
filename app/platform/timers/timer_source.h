#pragma once

// Where services get their timers, so tests can run schedules on a clock of their
// own instead of waiting for real time.

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace corvane::platform {

class TimerSource {
public:
    // Stops the timer; harmless after it fired or when called twice.
    using Cancel = std::function<void()>;

    virtual ~TimerSource();

    // Calls `fire` after `delay`, then every `delay` again when `repeat` is set.
    virtual Cancel start(std::chrono::milliseconds delay, bool repeat, std::function<void()> fire) = 0;
};

// Timers on Qt's event loop.
class QtTimerSource final : public TimerSource {
public:
    QtTimerSource();
    ~QtTimerSource() override;

    Cancel start(std::chrono::milliseconds delay, bool repeat, std::function<void()> fire) override;

private:
    // Owns every timer, so none outlives the source.
    std::unique_ptr<QObject> _owner;
};

// The given source, or a new Qt one when it is null.
std::shared_ptr<TimerSource> timerSourceOr(std::shared_ptr<TimerSource> source);

}  // namespace corvane::platform
