#pragma once

// One once-a-second tick shared by every live countdown of a screen: a single
// timer that runs only while someone listens, so idle cards cost nothing.

#include "platform/timers/timer_source.h"

#include <QList>

#include <functional>
#include <memory>

namespace corvane::widgets {

class SecondTicker {
public:
    // Dropping (or resetting) it stops the calls; it may outlive the ticker.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();

        void reset();
        bool active() const;

    private:
        friend class SecondTicker;
        struct State;
        Subscription(std::weak_ptr<State> state, int id) : _state(std::move(state)), _id(id) {}
        std::weak_ptr<State> _state;
        int _id = 0;
    };

    // Qt timers when `timers` is null.
    explicit SecondTicker(std::shared_ptr<platform::TimerSource> timers = {});
    ~SecondTicker();
    SecondTicker(const SecondTicker&) = delete;
    SecondTicker& operator=(const SecondTicker&) = delete;

    // Calls `tick` once a second, in subscription order, until dropped.
    [[nodiscard]] Subscription subscribe(std::function<void()> tick);

    int listeners() const;
    // The one timer is running.
    bool running() const;

private:
    std::shared_ptr<Subscription::State> _state;
};

}  // namespace corvane::widgets
