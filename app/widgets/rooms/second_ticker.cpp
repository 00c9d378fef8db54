/*
 * Shares one repeating timer among many listeners, starting it with the first and cancelling it
 * when the last one leaves. The ticker owns the State, while subscriptions and the timer's
 * callback hold it weakly, so whichever goes first, the others find it expired and do nothing.
 * Later subscribers join the running beat, so their first call may come in under a second.
 */
#include "widgets/rooms/second_ticker.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace corvane::widgets {

struct SecondTicker::Subscription::State : std::enable_shared_from_this<State> {
    struct Listener {
        int id;
        // Shared, so the copy taken in fire() keeps a function alive while it runs, even if it
        // drops its own subscription.
        std::shared_ptr<std::function<void()>> tick;
    };
    std::shared_ptr<platform::TimerSource> timers;
    platform::TimerSource::Cancel cancel;
    QList<Listener> listeners;
    int nextId = 1;

    void fire() {
        // A listener may drop itself or others while being called.
        const QList<Listener> now = listeners;
        for (const Listener& l : now) {
            // Looks in the live list, so a listener dropped by an earlier one in this pass is not
            // called. One added during the pass waits for the next tick.
            const bool still =
                std::any_of(listeners.cbegin(), listeners.cend(), [&](const Listener& x) { return x.id == l.id; });
            if (still && *l.tick) (*l.tick)();
        }
    }

    void startIfNeeded() {
        if (cancel || listeners.isEmpty()) return;
        std::weak_ptr<State> weak = weak_from_this();
        cancel = timers->start(std::chrono::seconds(1), true, [weak] {
            if (auto self = weak.lock()) self->fire();
        });
    }

    void remove(int id) {
        listeners.removeIf([id](const Listener& l) { return l.id == id; });
        // Emptied before the call, so the timer already counts as stopped and a later subscriber
        // can start a new one.
        if (listeners.isEmpty() && cancel) std::exchange(cancel, {})();
    }
};

SecondTicker::Subscription::Subscription(Subscription&& other) noexcept
    : _state(std::move(other._state)), _id(std::exchange(other._id, 0)) {}

SecondTicker::Subscription& SecondTicker::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Ends the subscription held so far; without the self check above, a self-move would end
        // its own.
        reset();
        _state = std::move(other._state);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

SecondTicker::Subscription::~Subscription() { reset(); }

void SecondTicker::Subscription::reset() {
    if (auto state = _state.lock(); state && _id) state->remove(_id);
    _state.reset();
    _id = 0;
}

bool SecondTicker::Subscription::active() const { return _id != 0 && !_state.expired(); }

SecondTicker::SecondTicker(std::shared_ptr<platform::TimerSource> timers)
    : _state(std::make_shared<Subscription::State>()) {
    _state->timers = platform::timerSourceOr(std::move(timers));
}

SecondTicker::~SecondTicker() {
    if (_state->cancel) std::exchange(_state->cancel, {})();
}

SecondTicker::Subscription SecondTicker::subscribe(std::function<void()> tick) {
    const int id = _state->nextId++;
    // Must come before startIfNeeded, which does nothing while the list is empty.
    _state->listeners.append({id, std::make_shared<std::function<void()>>(std::move(tick))});
    _state->startIfNeeded();
    return Subscription(_state, id);
}

int SecondTicker::listeners() const { return int(_state->listeners.size()); }

bool SecondTicker::running() const { return bool(_state->cancel); }

}  // namespace corvane::widgets
