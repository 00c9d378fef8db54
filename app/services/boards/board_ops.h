#pragma once

// What the room-button and shared-button editors need of the page service:
// board reads and writes and the change announcements. The page service
// provides them; tests pass their own.

#include "models/layout/layout.h"
#include "models/layout/layout_item_set.h"
#include "models/rooms/room_state.h"
#include "models/signals/channel_item.h"
#include "services/cloud/layout_read.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::services {

struct BoardOps {
    std::function<QCoro::Task<std::optional<models::Layout>>()> mainLayout;
    std::function<QCoro::Task<models::RoomStateConfig>()> roomStateConfig;
    std::function<QCoro::Task<QList<models::ChannelItem>>()> channelItems;
    // None when the board does not load.
    std::function<QCoro::Task<std::optional<models::Layout>>(QString layoutId)> queryLayoutById;
    // The same read telling "could not read" from "there is none"; null: only `queryLayoutById`.
    std::function<QCoro::Task<LayoutRead>(QString layoutId)> queryLayoutChecked;
    // True when the board's item sets were replaced.
    std::function<QCoro::Task<bool>(QString layoutId, QList<models::LayoutItemSet> sets)> replaceLayoutItemSets;
    // Tells the other computers that a board changed.
    std::function<void(QString layoutId)> announceLayoutChanged;
    // Tells this computer's screens (the page service's layout updates), unless closed.
    std::function<void(QString layoutId)> publishLayoutUpdate;
};

}  // namespace corvane::services
