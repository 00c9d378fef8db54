#pragma once

#include "models/floor/floor_plan.h"
#include "models/people/presence.h"
#include "models/people/presence_map.h"
#include "models/rooms/room_state.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::services {

// The inputs of one change to the people on the floor, built fresh by the
// caller for every call.
struct FloorPeopleContext {
    models::FloorPlan plan;
    // The caller's presence map at the time of the call.
    models::PresenceMap people;
    QMap<QString, models::RoomStateEntry> roomStates;
    // The states offered for a room.
    std::function<QList<models::RoomStateButton>(const QString& room)> stateButtonsFor;
    // Channel presence is broadcast on; none: the master channel.
    std::optional<QString> roomStateChannelId;
    // Applies a change to the caller's in-memory map.
    std::function<void(const models::Presence&)> onLocalPresence;
    // Sets and broadcasts a room state.
    std::function<QCoro::Task<void>(QString room, models::RoomStateButton state)> setRoomState;
    // The patient states, from the patient list (empty when there is none).
    QList<models::RoomStateButton> patientButtons;
};

}  // namespace corvane::services
