#pragma once

// What the room list shows, worked out from the host's data and a time: who is
// live, who is overdue, who sits in the last group and in what order, the row
// and pane clock texts, the Locate choices, the new-day wording and how the
// body splits its width. Pure functions, so the view only places their answers.

#include "models/core/timestamp.h"
#include "models/people/presence.h"
#include "widgets/floor/floor_view_inputs.h"

#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::widgets::room_list {

// The last group's key in the collapsed set: no room can be named so.
const QString& elsewhereKey();

// Everybody shown: not gone, not the reset marker, staff only when known (by
// the board or the plan); in the map's order.
QList<models::Presence> livePeople(const FloorViewInputs& in);
// Time left on a present patient's countdown (negative once run out).
std::optional<std::chrono::microseconds> remainingOf(const models::Presence& person, const FloorViewInputs& in,
                                                     models::Timestamp now);
bool isOverdue(const models::Presence& person, const FloorViewInputs& in, models::Timestamp now);
QSet<QString> overdueKeys(const QList<models::Presence>& live, const FloorViewInputs& in, models::Timestamp now);
// Whole minutes since the epoch.
qint64 minuteOf(models::Timestamp at);
// Whether anybody present could have a running clock.
bool anybodyPresent(const FloorViewInputs& in);

// A staff member made for a name without a presence: number 0, here since now.
models::Presence staffStandIn(const QString& name, models::Timestamp now);
// The people of the last group in their order (stand-ins for absent staff
// while staff days are on, ranked by their day).
QList<models::Presence> elsewherePeople(const QList<models::Presence>& live, const FloorViewInputs& in,
                                        models::Timestamp now);
QString elsewhereTitle(const FloorViewInputs& in);

// The running clock of a person row.
QString rowClock(const models::Presence& person, const FloorViewInputs& in, models::Timestamp now);
// The person's state words and clock as the pane says them.
QString personLine(const models::Presence& person, const FloorViewInputs& in, models::Timestamp now);
// A staff member's state words from their room-state entry; empty without one.
QString staffWords(const QString& name, const FloorViewInputs& in);

// Who Locate offers: patients by number, then staff by name.
QList<models::Presence> locatable(const QList<models::Presence>& live, const FloorViewInputs& in,
                                  models::Timestamp now);
// "<who> is in <room>", "... is checked in, not seated", "... is off the plan".
QString whereIs(const models::Presence& person, const QString& noun);
// The new-day dialog's body for `patients` still on the list.
QString newDayBody(int patients, const QString& noun, const QString& plural);

// How the body uses its width.
struct BodyLayout {
    bool listShown = true;
    bool paneShown = false;
    // The pane replaces the list and offers "‹ Back to list".
    bool paneFull = false;
    bool compact = false;
    int listWidth = 0;
};
// The side pane's width and the gap before it.
inline constexpr int kPaneWidth = 320;
inline constexpr int kPaneGap = 8;
// From this width the pane stands beside the list.
inline constexpr int kSideBySideFrom = 900;
// Below this list width rows stack their actions.
inline constexpr int kCompactBelow = 600;
BodyLayout bodyLayout(int width, bool paneWanted);

}  // namespace corvane::widgets::room_list
