#pragma once

// The commands the user issued that are still on their way: posted and not yet
// answered, or waiting to be posted again, and the user's actions from the click
// that starts them (a read before their first post counts too). A session's disposal
// lets them finish (bounded) before it closes its clients, and names those it had to
// give up; work that gives up by itself is named when it does. A post made for an
// action counted here (a layout write, a channel's change, a room state's page) is a
// part of it: waited for the same, and never named as an action of its own.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// Clang's typestate check (-Wconsumed, an error in this build) refuses a pass made from a
// ticket already released, given up or moved from; other compilers read nothing here.
#if defined(__clang__)
#define CORVANE_CONSUMABLE [[clang::consumable(unconsumed)]]
#define CORVANE_COUNTING [[clang::return_typestate(unconsumed)]]
#define CORVANE_ENDS_COUNT [[clang::set_typestate(consumed)]]
#define CORVANE_RESTARTS_COUNT [[clang::set_typestate(unconsumed)]]
#define CORVANE_WHILE_COUNTING [[clang::callable_when("unconsumed")]]
// A parameter holding a ticket that still counts when the function starts.
#define CORVANE_HELD [[clang::param_typestate(unconsumed)]]
#define CORVANE_TELLS_COUNTING [[clang::test_typestate(unconsumed)]]
#else
#define CORVANE_HELD
#define CORVANE_TELLS_COUNTING
#define CORVANE_CONSUMABLE
#define CORVANE_COUNTING
#define CORVANE_ENDS_COUNT
#define CORVANE_RESTARTS_COUNT
#define CORVANE_WHILE_COUNTING
#endif

namespace corvane::testing {
struct TestActions;
}

namespace corvane::services {

class CommandService;

// Why an action's work stopped short, as the log names it.
enum class GiveUpReason {
    // The session closed before the work ended.
    sessionClosed,
    // The work went through its screen, which went.
    screenWent,
    // The backend did not take a read or a write the work needed.
    refused,
    // A check here refused it before anything was sent (a name already taken).
    declined,
    // A request the work made went unanswered (in time, or at all); nothing was refused.
    unanswered,
};

// An action given up, as its line tells it: why, and what the account holds of it already.
struct GivenUp {
    GiveUpReason reason = GiveUpReason::sessionClosed;
    QString action;
    // The part the account holds (its writes told it); empty: none that is known.
    QString heldPart;
    // The account holds all of it: what was cut only confirmed it.
    bool whole = false;
};

class CommandsInFlight {
public:
    class Ticket;

private:
    struct State {
        QMap<quint64, QString> names;
        // The posts among them that are parts of an action, and the action each is of.
        QSet<quint64> parts;
        QMap<quint64, quint64> actionOf;
        // The actions a request of which the backend refused, or left unanswered.
        QSet<quint64> refusedRequests;
        QSet<quint64> unansweredRequests;
        // What the account holds of an action, as its writes told: a part, or all of it.
        QMap<quint64, QString> heldPart;
        QSet<quint64> whole;
        // The passes alive of each counted action, and the actions whose ticket ended while
        // one was: they stay counted until their last pass goes.
        QMap<quint64, int> passHolds;
        QSet<quint64> released;
        quint64 next = 0;
        // Told of each action its work gave up.
        std::function<void(const GivenUp&)> givenUp;

        GivenUp told(quint64 id, GiveUpReason reason, QString name) const {
            GivenUp out{reason, std::move(name), heldPart.value(id), whole.contains(id)};
            // A failure that only went unanswered was refused by no one.
            if (reason == GiveUpReason::refused && unansweredRequests.contains(id) && !refusedRequests.contains(id))
                out.reason = GiveUpReason::unanswered;
            return out;
        }
        void forget(quint64 id) {
            parts.remove(id);
            actionOf.remove(id);
            refusedRequests.remove(id);
            unansweredRequests.remove(id);
            heldPart.remove(id);
            whole.remove(id);
            released.remove(id);
        }
    };

public:
    // What an account write is made for: the user's action, counted from its click. Only a
    // counted action's ticket hands one out, and every write of the account's boards,
    // settings, channels and this device's name takes one, so a write outside an action
    // does not compile. A write made while its action is counted is a part of it; one made
    // once the action is no longer counted here counts itself, under the action's name.
    // The action stays counted while a pass of it lives, also past its ticket's end: work
    // that keeps one (a timer's callback) is waited for, or named, by a closing session.
    class Pass {
    public:
        Pass(const Pass& other) : _state(other._state), _id(other._id), _name(other._name) { _hold(); }
        Pass(Pass&& other) noexcept
            : _state(std::exchange(other._state, {})),
              _id(other._id),
              _name(std::move(other._name)),
              _holding(std::exchange(other._holding, false)) {}
        Pass& operator=(const Pass& other) {
            if (this != &other) {
                _drop();
                _state = other._state;
                _id = other._id;
                _name = other._name;
                _hold();
            }
            return *this;
        }
        Pass& operator=(Pass&& other) noexcept {
            if (this != &other) {
                _drop();
                _state = std::exchange(other._state, {});
                _id = other._id;
                _name = std::move(other._name);
                _holding = std::exchange(other._holding, false);
            }
            return *this;
        }
        ~Pass() { _drop(); }

        // The action's name when the pass was taken.
        const QString& action() const { return _name; }
        // A write tells what the account holds of its action now, for the line that may
        // name it: all of it (what is left only confirms it), or a part of it.
        void accountHoldsAll() const {
            if (const std::shared_ptr<State> state = _state.lock(); state && state->names.contains(_id))
                state->whole.insert(_id);
        }
        void accountHolds(QString part) const {
            if (const std::shared_ptr<State> state = _state.lock(); state && state->names.contains(_id))
                state->heldPart[_id] = std::move(part);
        }

    private:
        friend class CommandsInFlight;
        friend class Ticket;
        Pass(std::weak_ptr<State> state, quint64 id, QString name)
            : _state(std::move(state)), _id(id), _name(std::move(name)) {
            _hold();
        }
        void _hold() {
            const std::shared_ptr<State> state = _state.lock();
            _holding = state && state->names.contains(_id);
            if (_holding) ++state->passHolds[_id];
        }
        void _drop() {
            if (!std::exchange(_holding, false)) return;
            const std::shared_ptr<State> state = _state.lock();
            if (!state) return;
            const auto it = state->passHolds.find(_id);
            if (it == state->passHolds.end() || --*it > 0) return;
            state->passHolds.erase(it);
            // The last pass of an action whose ticket ended: it ends now.
            if (state->released.contains(_id)) {
                state->names.remove(_id);
                state->forget(_id);
            }
        }

        std::weak_ptr<State> _state;
        quint64 _id = 0;
        QString _name;
        bool _holding = false;
    };

    // Counts one command while it lives; a ticket outliving its registry does nothing.
    // Only a registry makes one, so each ticket, and the pass it hands out, comes from a
    // count (moved from, or released, it counts nothing, and hands out no pass: the
    // compiler refuses it, as it refuses a pass of a ticket no one holds).
    class CORVANE_CONSUMABLE Ticket {
    public:
        CORVANE_COUNTING Ticket(Ticket&& other) noexcept : _state(std::exchange(other._state, {})), _id(other._id) {}
        CORVANE_RESTARTS_COUNT Ticket& operator=(Ticket&& other) noexcept {
            if (this != &other) {
                _end();
                _state = std::exchange(other._state, {});
                _id = other._id;
            }
            return *this;
        }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket() { _end(); }

        CORVANE_ENDS_COUNT void release() { _end(); }
        // The work stopped short of what it was counted for: it is named once, with why.
        // A ticket the closing session already named names nothing more.
        CORVANE_ENDS_COUNT void giveUp(GiveUpReason reason) {
            if (const std::shared_ptr<State> state = std::exchange(_state, {}).lock()) {
                if (!state->names.contains(_id)) return;
                QString name = state->names.take(_id);
                // A part's action names what it gave up.
                const bool part = state->parts.contains(_id);
                const GivenUp told = state->told(_id, reason, std::move(name));
                state->forget(_id);
                if (!part && state->givenUp) state->givenUp(told);
            }
        }
        // How a request made for the action (or counted by itself) ended short: the backend
        // refused it, or did not answer; the action's line says which.
        void requestRefused() { _mark(&State::refusedRequests); }
        void requestUnanswered() { _mark(&State::unansweredRequests); }
        // The name tells how far the work got, for the line that may name it.
        void retell(QString name) {
            if (const std::shared_ptr<State> state = _state.lock(); state && state->names.contains(_id))
                state->names[_id] = std::move(name);
        }
        CORVANE_TELLS_COUNTING bool counted() const {
            const std::shared_ptr<State> state = _state.lock();
            return state && state->names.contains(_id);
        }
        // What the action's writes are made with, from the ticket the action holds while it
        // runs. A ticket whose session went (or that the closing session named) gives a
        // pass whose writes count themselves.
        CORVANE_WHILE_COUNTING Pass pass() const& {
            const std::shared_ptr<State> state = _state.lock();
            return Pass(_state, _id, state ? state->names.value(_id) : QString());
        }
        // A ticket no one holds ends with its statement: a pass of it would count nothing.
        Pass pass() && = delete;

    private:
        friend class CommandsInFlight;
        // What a test sets the office up with: a ticket of no registry.
        friend struct corvane::testing::TestActions;
        CORVANE_COUNTING Ticket() = default;
        CORVANE_COUNTING Ticket(std::weak_ptr<State> state, quint64 id) : _state(std::move(state)), _id(id) {}

        void _end() {
            if (const std::shared_ptr<State> state = std::exchange(_state, {}).lock()) {
                // A pass still out keeps the action counted until it goes.
                if (state->passHolds.value(_id) > 0 && state->names.contains(_id)) {
                    state->released.insert(_id);
                    return;
                }
                state->names.remove(_id);
                state->forget(_id);
            }
        }
        void _mark(QSet<quint64> State::*marks) {
            if (const std::shared_ptr<State> state = _state.lock())
                ((*state).*marks).insert(state->actionOf.value(_id, _id));
        }

        std::weak_ptr<State> _state;
        quint64 _id = 0;
    };

    CommandsInFlight(const CommandsInFlight&) = delete;
    CommandsInFlight& operator=(const CommandsInFlight&) = delete;

    Ticket track(QString name) {
        const quint64 id = ++_state->next;
        _state->names.insert(id, std::move(name));
        return Ticket(_state, id);
    }
    // A post made for an action counted here.
    Ticket trackPart(QString name) {
        Ticket ticket = track(std::move(name));
        _state->parts.insert(_state->next);
        return ticket;
    }
    // A post made with an action's pass: a part of the action while it is counted here,
    // else counted by itself under the action's name (the request's when it has none).
    Ticket trackFor(const Pass& pass, QString request) {
        const std::shared_ptr<State> state = pass._state.lock();
        if (state == _state && _state->names.contains(pass._id)) {
            Ticket part = trackPart(std::move(request));
            _state->actionOf.insert(_state->next, pass._id);
            return part;
        }
        return track(pass._name.isEmpty() ? std::move(request) : pass._name);
    }
    bool empty() const { return _state->names.isEmpty(); }
    // In the order they were issued, the parts included.
    QStringList names() const { return _state->names.values(); }
    // The actions, no longer counted, as a closing session names them (with what the account
    // holds of each): named once, their tickets then name nothing more.
    QList<GivenUp> takeActions() {
        QList<GivenUp> taken;
        for (auto it = _state->names.begin(); it != _state->names.end();) {
            if (_state->parts.contains(it.key())) {
                ++it;
                continue;
            }
            taken << _state->told(it.key(), GiveUpReason::sessionClosed, it.value());
            _state->forget(it.key());
            it = _state->names.erase(it);
        }
        return taken;
    }
    // The parts left, no longer counted.
    QStringList takeParts() {
        QStringList taken;
        for (auto it = _state->names.begin(); it != _state->names.end();) {
            if (!_state->parts.contains(it.key())) {
                ++it;
                continue;
            }
            taken << it.value();
            _state->forget(it.key());
            it = _state->names.erase(it);
        }
        return taken;
    }
    void onGivenUp(std::function<void(const GivenUp&)> told) { _state->givenUp = std::move(told); }

private:
    // Made by the command client only, which the page service owns: a registry of a
    // screen's own would count actions no closing session waits for.
    friend class CommandService;
    // A test standing in for the page service's count.
    friend struct corvane::testing::TestActions;
    CommandsInFlight() = default;

    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace corvane::services
