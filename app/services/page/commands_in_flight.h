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
};

class CommandsInFlight {
public:
    class Ticket;

private:
    struct State {
        QMap<quint64, QString> names;
        // The posts among them that are parts of an action.
        QSet<quint64> parts;
        quint64 next = 0;
        // Told of each action its work gave up.
        std::function<void(GiveUpReason, const QString&)> givenUp;
    };

public:
    // What an account write is made for: the user's action, counted from its click. Only a
    // counted action's ticket hands one out, and every write of the account's boards,
    // settings, channels and this device's name takes one, so a write outside an action
    // does not compile. A write made while its action is counted is a part of it; one made
    // once the action is no longer counted here counts itself, under the action's name.
    class Pass {
    public:
        // The action's name when the pass was taken.
        const QString& action() const { return _name; }

    private:
        friend class CommandsInFlight;
        friend class Ticket;
        Pass(std::weak_ptr<State> state, quint64 id, QString name)
            : _state(std::move(state)), _id(id), _name(std::move(name)) {}

        std::weak_ptr<State> _state;
        quint64 _id = 0;
        QString _name;
    };

    // Counts one command while it lives; a ticket outliving its registry does nothing.
    // Only a registry makes one, so each ticket, and the pass it hands out, comes from a
    // count (moved from, or released, it counts nothing).
    class Ticket {
    public:
        Ticket(Ticket&& other) noexcept : _state(std::exchange(other._state, {})), _id(other._id) {}
        Ticket& operator=(Ticket&& other) noexcept {
            if (this != &other) {
                release();
                _state = std::exchange(other._state, {});
                _id = other._id;
            }
            return *this;
        }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket() { release(); }

        void release() {
            if (const std::shared_ptr<State> state = std::exchange(_state, {}).lock()) {
                state->names.remove(_id);
                state->parts.remove(_id);
            }
        }
        // The work stopped short of what it was counted for: it is named once, with why.
        // A ticket the closing session already named names nothing more.
        void giveUp(GiveUpReason reason) {
            if (const std::shared_ptr<State> state = std::exchange(_state, {}).lock()) {
                if (!state->names.contains(_id)) return;
                const QString name = state->names.take(_id);
                // A part's action names what it gave up.
                if (state->parts.remove(_id)) return;
                if (state->givenUp) state->givenUp(reason, name);
            }
        }
        // The name tells how far the work got, for the line that may name it.
        void retell(QString name) {
            if (const std::shared_ptr<State> state = _state.lock(); state && state->names.contains(_id))
                state->names[_id] = std::move(name);
        }
        bool counted() const {
            const std::shared_ptr<State> state = _state.lock();
            return state && state->names.contains(_id);
        }
        // What the action's writes are made with. A ticket that counts nothing (its action
        // ended, or its session went) gives a pass whose writes count themselves.
        Pass pass() const {
            const std::shared_ptr<State> state = _state.lock();
            return Pass(_state, _id, state ? state->names.value(_id) : QString());
        }

    private:
        friend class CommandsInFlight;
        // What a test sets the office up with: a ticket of no registry.
        friend struct corvane::testing::TestActions;
        Ticket() = default;
        Ticket(std::weak_ptr<State> state, quint64 id) : _state(std::move(state)), _id(id) {}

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
        if (state == _state && _state->names.contains(pass._id)) return trackPart(std::move(request));
        return track(pass._name.isEmpty() ? std::move(request) : pass._name);
    }
    bool empty() const { return _state->names.isEmpty(); }
    // In the order they were issued, the parts included.
    QStringList names() const { return _state->names.values(); }
    // The actions, no longer counted: named once, their tickets then name nothing more.
    QStringList takeNames() { return _take(false); }
    // The parts left, no longer counted.
    QStringList takeParts() { return _take(true); }
    void onGivenUp(std::function<void(GiveUpReason, const QString&)> told) { _state->givenUp = std::move(told); }

private:
    // Made by the command client only, which the page service owns: a registry of a
    // screen's own would count actions no closing session waits for.
    friend class CommandService;
    // A test standing in for the page service's count.
    friend struct corvane::testing::TestActions;
    CommandsInFlight() = default;

    QStringList _take(bool parts) {
        QStringList taken;
        for (auto it = _state->names.begin(); it != _state->names.end();) {
            if (_state->parts.contains(it.key()) != parts) {
                ++it;
                continue;
            }
            taken << it.value();
            _state->parts.remove(it.key());
            it = _state->names.erase(it);
        }
        return taken;
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace corvane::services
