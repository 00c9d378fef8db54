#pragma once

// The commands the user issued that are still on their way: posted and not yet
// answered, or waiting to be posted again. A session's disposal lets them finish
// (bounded) before it closes its clients, and names those it had to give up.

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace corvane::services {

class CommandsInFlight {
    struct State {
        QMap<quint64, QString> names;
        quint64 next = 0;
    };

public:
    // Counts one command while it lives; a ticket outliving its registry does nothing.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(std::weak_ptr<State> state, quint64 id) : _state(std::move(state)), _id(id) {}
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
            if (const std::shared_ptr<State> state = std::exchange(_state, {}).lock()) state->names.remove(_id);
        }

    private:
        std::weak_ptr<State> _state;
        quint64 _id = 0;
    };

    Ticket track(QString name) {
        const quint64 id = ++_state->next;
        _state->names.insert(id, std::move(name));
        return Ticket(_state, id);
    }
    bool empty() const { return _state->names.isEmpty(); }
    // In the order they were issued.
    QStringList names() const { return _state->names.values(); }

private:
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace corvane::services
