#pragma once

// The default states of each vocabulary and the noun used for the people an
// office serves.

#include "models/layout/packs.h"
#include "models/rooms/room_state.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::models {

enum class RoomStateVocabulary { clinical, hospitality };

// Classic packs word things clinically, spa packs for hospitality; no pack gives
// none, which reads as clinical.
std::optional<RoomStateVocabulary> vocabularyFor(std::optional<ThemePack> pack);

// ready, inUse, turning, waiting, blocked.
QList<RoomStateButton> defaultRoomStatesFor(std::optional<ThemePack> pack);
// free, engaged, away.
QList<RoomStateButton> defaultPeopleStatesFor(std::optional<ThemePack> pack);
// arrived, seated, withStaff, leaving.
QList<RoomStateButton> defaultPatientStatesFor(std::optional<ThemePack> pack);

// "Guests" for hospitality, else "Patients".
QString defaultPatientListNameFor(std::optional<ThemePack> pack);

// The account-wide noun taken from the patient list's name; none at start. Set by
// whoever loads the account's status lists.
std::optional<QString> personNounOverride();
void setPersonNounOverride(const std::optional<QString>& noun);

// The override when set, else "Guest" for hospitality, else "Patient".
QString personNoun(std::optional<ThemePack> pack);
QString personNounPlural(std::optional<ThemePack> pack);
// Trimmed; empty gives none; a name longer than one character loses one
// trailing "s" or "S" ("Guests" -> "Guest").
std::optional<QString> personNounFromListName(const std::optional<QString>& name);

}  // namespace corvane::models
