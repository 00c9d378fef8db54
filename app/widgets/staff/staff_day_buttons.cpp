/*
 * Turns a person's status for the day into a row of host-made chips and wires each to its effect.
 * staffDayChips decides labels, selection and actions, and staffDayButtons gives each entry a tap
 * handler. An entry with an action reports it to onAction, while one without starts askAway, which
 * waits for the away dialog and reports to onAway.
 */
#include "widgets/staff/staff_day_buttons.h"

#include "platform/unawaited_task.h"
#include "widgets/staff/staff_away_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace corvane::widgets {

using models::StaffDayStatus;

// At lunch the row is "Back from lunch", "Out today", "Away until…", "Not in yet". For someone not
// in yet it is "In", "Lunch", "Out today", "Away until…", with none selected, since there is
// nothing to clear.
QList<StaffDayChip> staffDayChips(StaffDayStatus status) {
    QList<StaffDayChip> chips;
    const bool lunch = status == StaffDayStatus::lunch;
    if (lunch) chips.append({QStringLiteral("Back from lunch"), false, StaffDayAction::markIn});
    if (!lunch) {
        chips.append({QStringLiteral("In"), status == StaffDayStatus::here, StaffDayAction::markIn});
        chips.append({QStringLiteral("Lunch"), false, StaffDayAction::lunch});
    }
    chips.append({QStringLiteral("Out today"), status == StaffDayStatus::out, StaffDayAction::out});
    chips.append({QStringLiteral("Away until…"), status == StaffDayStatus::away, std::nullopt});
    if (status != StaffDayStatus::notIn) chips.append({QStringLiteral("Not in yet"), false, StaffDayAction::clear});
    return chips;
}

namespace {

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<> askAway(QPointer<QWidget> context, QString name, models::Timestamp now, QStringList reasons,
                      StaffAwayHandler onAway) {
    if (!context) co_return;
    const std::optional<StaffAwayChoice> choice = co_await showStaffAwayDialog(context, name, now, reasons);
    if (choice && onAway) onAway(name, choice->lastDay, choice->reason);
}

}  // namespace

QList<QWidget*> staffDayButtons(const StaffChipMaker& chip, QWidget* context, const models::StaffDays& days,
                                const QString& name, models::Timestamp now, StaffDayActionHandler onAction,
                                StaffAwayHandler onAway) {
    QList<QWidget*> controls;
    if (!chip) return controls;
    // A chip may be tapped after the context is destroyed; askAway then finds the pointer null and
    // opens nothing.
    const QPointer<QWidget> guard(context);
    // Copied into the tap handler, so a later tap does not need `days` to be alive.
    const QStringList reasons = days.reasons();
    for (const StaffDayChip& c : staffDayChips(days.statusOf(name, now))) {
        std::function<void()> tap;
        if (c.action) {
            // Everything is captured by value, because the handler outlives both this call and the
            // loop's chip.
            tap = [onAction, name, action = *c.action] {
                if (onAction) onAction(name, action, true);
            };
        } else {
            tap = [guard, name, now, reasons, onAway] {
                platform::startUnawaited(askAway(guard, name, now, reasons, onAway),
                                         QStringLiteral("staff day buttons: askAway"));
            };
        }
        // A maker may return null to leave a chip out, so the list can be shorter than the row of
        // choices.
        if (QWidget* w = chip(c.label, c.selected, std::move(tap))) controls.append(w);
    }
    return controls;
}

}  // namespace corvane::widgets
