#pragma once

// The people on the floor as a map from `Presence::key` to presence, and the
// rules that merge, prune, order, number, time and label them.

#include "models/people/presence.h"
#include "models/rooms/room_state.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::models {

// At most one presence per patient number and per staff name, and the reset
// marker under "reset".
using PresenceMap = QMap<QString, Presence>;

// A reset marker drops every patient who last moved at or before it and is kept
// under "reset"; any other presence replaces the entry under its key.
PresenceMap withPresence(const PresenceMap& map, const Presence& presence);
// Drops people who are gone and last moved more than 20 hours before now; the
// reset marker stays however old.
PresenceMap prunePresence(const PresenceMap& map, Timestamp now);
std::optional<Timestamp> presenceResetAt(const PresenceMap& map);
// True when nothing is stored, else when the incoming time is strictly later:
// of two updates with the same time the first wins.
bool presenceIsNewer(const Presence& incoming, const std::optional<Presence>& stored);

// Not gone and in exactly that room; patients by number, then others by name.
QList<Presence> presentIn(const QList<Presence>& presences, const std::optional<QString>& room);
// Not gone and without a room, in the same order.
QList<Presence> unplaced(const QList<Presence>& presences);
// Every patient, and everyone else whose name is one of the staff names.
QList<Presence> knownPeople(const QList<Presence>& presences, const QStringList& staffNames);
// The highest patient number given (gone ones included) plus 1; 1 without patients.
int nextPatientNumber(const QList<Presence>& presences);
// Time left in a patient's timed state (negative when overdue); none when the
// state has no countdown or the presence is no such patient.
std::optional<std::chrono::microseconds> patientRemaining(const Presence& presence,
                                                          const QList<RoomStateButton>& patientStates, Timestamp now);

// Staff: the name; a named patient "Blue coat (#7)"; else "<noun> #7".
QString personLabel(const Presence& presence, const QString& noun);
// Up to two initials of the name's words, letters and digits only: "front desk" -> "FD".
QString staffMonogram(const QString& name);
// "12m ago", "3h ago"; a time in the future is "0m ago".
QString seenAgo(const Presence& presence, Timestamp now);
// A staff member in a room who last moved an hour or more ago.
bool staffPlaceStale(const Presence& presence, Timestamp now);

}  // namespace corvane::models
