#pragma once

// The account settings reads and writes that starters and the sample offices
// use, as the page service's settings layouts provide them. A read that fails
// answers none, so nothing is ever rebuilt from a failed read.

#include "models/floor/floor_plan.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::services {

struct SettingsOps {
    std::function<QCoro::Task<std::optional<models::RoomStateConfig>>()> roomStateConfig;
    // True when the write landed.
    std::function<QCoro::Task<bool>(QList<models::RoomStateButton> buttons, std::optional<QString> channelId,
                                    std::optional<QString> roomColumnTitle)>
        saveRoomStateList;
    std::function<QCoro::Task<bool>(QStringList replies)> saveQuickReplies;
    std::function<QCoro::Task<std::optional<QList<models::StatusList>>>()> statusLists;
    std::function<QCoro::Task<bool>(QList<models::StatusList> lists)> saveStatusLists;
    std::function<QCoro::Task<std::optional<models::FloorPlan>>()> floorPlan;
    std::function<QCoro::Task<bool>(models::FloorPlan plan)> saveFloorPlan;
};

}  // namespace corvane::services
