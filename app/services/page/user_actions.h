#pragma once

// Where the work a user asked for on a screen starts: each action is counted from its
// click among the session's commands in flight, so a closing session lets it finish
// (bounded) or names it, and no screen's going cuts it: its work holds only what it
// writes with. Work that stops short is named once, with why.

#include "services/page/commands_in_flight.h"

#include <QCoroTask>
#include <QString>

namespace corvane::services {

class UserActions {
public:
    using Ticket = CommandsInFlight::Ticket;

    explicit UserActions(CommandsInFlight& inFlight) : _inFlight(inFlight) {}

    // Counts an action from its click until its ticket is released or gives up.
    Ticket start(QString name) { return _inFlight.track(std::move(name)); }
    // Runs an action's work counted to its end: work that answers false (or throws)
    // is named as not taken by the account. Whether it was done.
    QCoro::Task<bool> run(QString name, QCoro::Task<bool> work);
    // The same, counted from an earlier ticket (the click, before a screen's own wait).
    static QCoro::Task<bool> finish(Ticket counted, QCoro::Task<bool> work);

private:
    CommandsInFlight& _inFlight;
};

}  // namespace corvane::services
