// Timers on a clock the test moves by hand: `advance` fires every timer that falls
// due on the way, in time order, with the clock set to its moment.
#pragma once

#include "platform/timers/timer_source.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

namespace corvane::testing {

class ManualTimerSource final : public platform::TimerSource {
public:
    explicit ManualTimerSource(qint64 startMs = 0) : _nowMs(startMs) {}

    Cancel start(std::chrono::milliseconds delay, bool repeat, std::function<void()> fire) override {
        auto t = std::make_shared<Timer>();
        t->dueMs = _nowMs + delay.count();
        t->periodMs = repeat ? std::max<qint64>(1, delay.count()) : 0;
        t->fire = std::move(fire);
        _timers.push_back(t);
        std::weak_ptr<Timer> weak = t;
        return [weak] {
            if (auto alive = weak.lock()) alive->active = false;
        };
    }

    qint64 nowMs() const { return _nowMs; }

    void advance(qint64 ms) {
        const qint64 end = _nowMs + ms;
        for (;;) {
            std::shared_ptr<Timer> next;
            for (const auto& t : _timers)
                if (t->active && t->dueMs <= end && (!next || t->dueMs < next->dueMs)) next = t;
            if (!next) break;
            _nowMs = next->dueMs;
            if (next->periodMs > 0)
                next->dueMs += next->periodMs;
            else
                next->active = false;
            next->fire();
        }
        _nowMs = end;
        std::erase_if(_timers, [](const auto& t) { return !t->active; });
    }

    // When the earliest active timer falls due; -1 without one.
    qint64 nextDueMs() const {
        qint64 next = -1;
        for (const auto& t : _timers)
            if (t->active && (next < 0 || t->dueMs < next)) next = t->dueMs;
        return next;
    }

    int activeCount() const {
        return int(std::count_if(_timers.begin(), _timers.end(), [](const auto& t) { return t->active; }));
    }

private:
    struct Timer {
        qint64 dueMs = 0;
        qint64 periodMs = 0;
        bool active = true;
        std::function<void()> fire;
    };
    qint64 _nowMs;
    std::vector<std::shared_ptr<Timer>> _timers;
};

}  // namespace corvane::testing
