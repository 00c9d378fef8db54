#pragma once

// The shared-button operations of the board being edited, as the screens that
// arrange buttons reach them: the bucket of buttons other channels hold, taking
// one of them onto this board, and removing a button from this channel after a
// confirmation naming the channels that keep it. Held only when the role may
// edit the board; every operation answers nothing once setup has closed.

#include "models/layout/layout_item.h"
#include "services/boards/shared_buttons.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

namespace corvane::screens::setup {

struct SharedButtonOps {
    // The buttons of the other channels' boards that this board lacks, leaving
    // out those whose purpose and label already stand here.
    std::function<QCoro::Task<QList<services::BucketButton>>()> loadBucket;
    // Puts the button into the column that holds most of its purpose (else the
    // last) and schedules the save; the button as placed, or none.
    std::function<QCoro::Task<std::optional<models::LayoutItem>>(services::BucketButton)> addShared;
    // True when the user confirmed and the button left this channel's board.
    std::function<QCoro::Task<bool>(models::LayoutItem)> removeFromChannel;

    bool isSet() const { return loadBucket && addShared && removeFromChannel; }
};

}  // namespace corvane::screens::setup
