#pragma once

// Where the work a user asked for on a screen starts: each action is counted from its
// click among the session's commands in flight, so a closing session lets it finish
// (bounded) or names it, and no screen's going cuts it: its work holds only what it
// writes with. Work that stops short is named once, with why. The account's writes
// (boards, settings, channels, this device's name) each take the pass of the action
// they are made for, so a screen cannot write outside one.

#include "services/page/commands_in_flight.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace corvane::services {

class SignalRPageService;

// A user's action, counted from its click until it is released or gives up.
using UserAction = CommandsInFlight::Ticket;
// What each of its writes is made with.
using ActionPass = CommandsInFlight::Pass;

class UserActions {
public:
    using Ticket = UserAction;
    using Work = std::function<QCoro::Task<bool>(ActionPass pass)>;

    // Counts an action, named for the user ("Device name Front desk"), from its click.
    UserAction start(QString name) { return _inFlight.track(std::move(name)); }
    // Runs an action's work counted to its end: work that answers false (or throws)
    // is named as not taken by the account. Whether it was done. The work is made at
    // once, with the action's pass.
    QCoro::Task<bool> run(QString name, Work work);
    // The same, counted from an earlier ticket (the click, before a screen's own wait).
    static QCoro::Task<bool> finish(UserAction counted, QCoro::Task<bool> work);

private:
    // Made by the page service only, on its own commands in flight.
    friend class SignalRPageService;
    explicit UserActions(CommandsInFlight& inFlight) : _inFlight(inFlight) {}

    CommandsInFlight& _inFlight;
};

}  // namespace corvane::services
