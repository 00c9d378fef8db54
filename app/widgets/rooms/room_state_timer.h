#pragma once

// The one timer a room state card shows: the room's own timer, else the earliest
// timed state of a patient in the room, and the texts of its countdown.

#include "models/core/timestamp.h"
#include "models/people/presence.h"
#include "models/rooms/room_state.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::widgets {

struct RoomTimer {
    models::Timestamp deadline;
    std::optional<models::Presence> person;  // set for a patient's timer
    std::chrono::seconds length{0};
    QString label;
};

// The room's timer when the entry has a deadline and a length ("Timer" when the
// entry carries its own); else the earliest patient deadline (first met on a
// tie); else none.
std::optional<RoomTimer> roomTimer(const std::optional<models::RoomStateEntry>& entry,
                                   const QList<models::RoomStateButton>& stateButtons,
                                   const QList<models::Presence>& people,
                                   const QList<models::RoomStateButton>& patientStates);

std::chrono::microseconds timerRemaining(const RoomTimer& timer, models::Timestamp now);
// Less than a millisecond left.
bool timerOver(std::chrono::microseconds remaining);
// The part still to run, held within 0 and 1.
double runningFraction(std::chrono::microseconds remaining, std::chrono::seconds length);
// "+4:12 over" under an hour overdue, "+1h 30m over" from an hour.
QString overWords(std::chrono::microseconds remaining);

}  // namespace corvane::widgets
