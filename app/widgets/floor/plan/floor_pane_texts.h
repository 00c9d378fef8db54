#pragma once

// The words and rows the side panes and the toolbar show, worked out from the
// host's data and a time: kept apart from the widgets so they can be read alone.

#include "models/floor/floor_plan.h"
#include "models/people/presence.h"
#include "widgets/floor/floor_view_inputs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::widgets::floor {

// "Room · no state yet", or "Room · Ready · 12m".
QString roomPaneSubtitle(const std::optional<models::RoomStateEntry>& entry,
                         const QList<models::RoomStateButton>& buttons, models::Timestamp now);
// "Send" until both picks are made, then "Send  Who / What".
QString sendLabel(const std::optional<QString>& who, const std::optional<QString>& what);
QString sendHint(const std::optional<QString>& who, const std::optional<QString>& what, const QString& room);
// A Who chip's label: the Who, and " · " with its state label when it has one.
QString composeWhoLabel(const FloorComposeWho& who);

// One stay of someone in a room: current (no end) or past.
struct RoomStay {
    models::Presence person;
    models::Timestamp from;
    std::optional<models::Timestamp> to;
};
// Who has been in the room: current stays first, then past ones, latest start first in each.
QList<RoomStay> roomStays(const QMap<QString, models::Presence>& people, const QString& room);
// How many history rows the room pane shows before "and N more".
inline constexpr int kRoomHistoryRows = 14;

// One line of a person's history: its title, its detail, and whether it runs live.
struct PersonLine {
    QString title;
    QString detail;
    bool live = false;
};
QList<PersonLine> personHistory(const models::Presence& person, models::Timestamp now);

// The person pane's title and its "Where" text.
QString personTitle(const models::Presence& person, const QString& noun);
QString personWhere(const models::Presence& person, const models::FloorPlan& plan);
// The countdown line of a patient: "Waiting: 4:30 left" or "Waiting: over by 2:05".
QString countdownLine(const models::Presence& person, std::chrono::microseconds remaining);

// Everybody who can be found: patients by number, then staff by name.
QList<models::Presence> locatable(const FloorViewData& data, const QStringList& staff, models::Timestamp now);
// "Patient #4 is in Room 2, Waiting", "Front desk: last seen in Lab, 2h ago", ...
QString whereIs(const models::Presence& person, const models::FloorPlan& plan, const QString& noun,
                models::Timestamp now);
// Patients on the floor who are not gone.
int presentPatients(const QMap<QString, models::Presence>& people);

}  // namespace corvane::widgets::floor
