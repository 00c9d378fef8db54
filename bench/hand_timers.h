#pragma once

// Timers a benchmark fires by hand: one tick calls every timer still running,
// whatever its period, so a frame's work is measured without waiting for it.

#include "platform/timers/timer_source.h"

#include <memory>
#include <vector>

namespace corvane::bench {

class HandTimers final : public platform::TimerSource {
public:
    Cancel start(std::chrono::milliseconds, bool, std::function<void()> fire) override {
        auto timer = std::make_shared<Timer>(Timer{true, std::move(fire)});
        _timers.push_back(timer);
        std::weak_ptr<Timer> weak = timer;
        // Only marks it: a timer may stop itself while it fires.
        return [weak] {
            if (auto alive = weak.lock()) alive->running = false;
        };
    }
    void tick() {
        std::erase_if(_timers, [](const auto& timer) { return !timer->running; });
        // A timer started while ticking waits for the next tick.
        const auto running = _timers;
        for (const auto& timer : running)
            if (timer->running) timer->fire();
    }

private:
    struct Timer {
        bool running;
        std::function<void()> fire;
    };
    std::vector<std::shared_ptr<Timer>> _timers;
};

}  // namespace corvane::bench
