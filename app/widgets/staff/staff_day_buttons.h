#pragma once

// The row of choices that marks a staff member in, at lunch, out for the day,
// away until a date, or not in yet. Hosts supply the chip look and carry out
// the choice.

#include "models/core/timestamp.h"
#include "models/people/staff_day.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace corvane::widgets {

// What a chip asks of its host, in this order.
enum class StaffDayAction { markIn, lunch, out, clear };

struct StaffDayChip {
    QString label;
    bool selected = false;
    // None: the chip opens the away dialog.
    std::optional<StaffDayAction> action;
};

// The chips for a person with that status, in order.
QList<StaffDayChip> staffDayChips(models::StaffDayStatus status);

// The host's chip maker: a control with that label and selection that calls onTap when tapped.
using StaffChipMaker = std::function<QWidget*(const QString& label, bool selected, std::function<void()> onTap)>;
using StaffDayActionHandler = std::function<void(const QString& name, StaffDayAction action, bool announce)>;
using StaffAwayHandler = std::function<void(const QString& name, QDate lastDay, const QString& reason)>;

// The chips for `name` by the register's status at `now`. "Away until…" opens
// the away dialog over `context` with the register's reasons, and calls onAway
// only when it returns a choice.
QList<QWidget*> staffDayButtons(const StaffChipMaker& chip, QWidget* context, const models::StaffDays& days,
                                const QString& name, models::Timestamp now, StaffDayActionHandler onAction,
                                StaffAwayHandler onAway);

}  // namespace corvane::widgets
