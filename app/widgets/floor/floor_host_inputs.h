#pragma once

// What both hosts of the floor views hand them alike (the main screen its plan and
// room list, the rooms surface its plan), and the one function that makes the views'
// inputs of it. A callback the hosts share is written here once and guarded once, by
// the host's life; each host then adds only its own fields, behind the same guard
// (`whileHostAlive`).

#include "models/floor/floor_plan.h"
#include "models/people/presence.h"
#include "models/rooms/room_state.h"
#include "platform/life_token.h"
#include "services/people/floor_people.h"
#include "services/people/floor_people_context.h"
#include "widgets/floor/floor_view_inputs.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::widgets {

// One change of the people on the floor, made with the host's people service in the
// context of now.
using FloorPeopleChange =
    std::function<QCoro::Task<bool>(services::FloorPeople& people, services::FloorPeopleContext context)>;

struct FloorHost {
    // The host's life: once it ended, every callback does nothing.
    platform::LifeWatch life;
    // The office now.
    models::FloorPlan plan;
    QStringList roomNames;
    QStringList staffNames;
    QMap<QString, models::RoomStateEntry> roomStates;
    QMap<QString, models::Presence> people;
    QList<models::RoomStateButton> patientButtons;
    std::function<QList<models::RoomStateButton>(const QString& name)> stateButtonsFor;
    // Makes a change of the people and reports its outcome; `person`: whom it is about, if anyone.
    std::function<QCoro::Task<void>(FloorPeopleChange change, std::optional<models::Presence> person)> changePeople;
    // What the host does once a person was moved, while it lives; may be unset.
    FloorViewInputs::Pending<models::Presence, std::optional<QString>> afterMove;
    FloorViewInputs::Pending<QString, models::RoomStateButton> setRoomState;
    // Unset: the view saves no plan (the room list).
    FloorViewInputs::Pending<models::FloorPlan> savePlan;
    // The Where buttons and the plan from a photo; unset: this user may not change the buttons.
    FloorPhotoRoomsAndPlan planFromPhoto;
    // The role's gates: a new day, and designing the plan.
    bool mayStartNewDay = false;
    bool mayDesign = false;
};

// The views' inputs of what the host hands them alike; the host adds its own fields.
FloorViewInputs floorHostInputs(FloorHost host);

}  // namespace corvane::widgets
