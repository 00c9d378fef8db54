#pragma once

// Writes everything of a starter but its board labels into the account's
// settings: room states, quick replies, the people and patient lists and a
// floor plan laid out from its rooms.

#include "models/layout/starter_set.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state.h"
#include "services/starters/settings_ops.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

namespace corvane::services {

// Paired by position with a starter's labels.
inline const QStringList kStarterRoomStateIds{"ready", "inUse", "turning", "waiting", "blocked"};
inline const QStringList kStarterPeopleStateIds{"free", "engaged", "away"};

// The starter's room-state labels on the fixed ids, keeping the alert flag and
// countdown of a configured state with the same id.
QList<models::RoomStateButton> starterRoomStates(const QStringList& labels,
                                                 const QList<models::RoomStateButton>& configured);
// The lists to write, or none when the account has its own "People" list.
std::optional<QList<models::StatusList>> starterStatusLists(const models::StarterSet& starter,
                                                            const QList<models::StatusList>& existing);

// True when any part failed to save (or could not be read); every part is tried.
QCoro::Task<bool> applyStarterExtras(SettingsOps ops, models::StarterSet starter);

}  // namespace corvane::services
