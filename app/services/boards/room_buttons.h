#pragma once

// Makes the main board's room column (its Where buttons) follow a list of
// room names, so the board's rooms follow the floor plan.

#include "models/floor/floor_plan.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item_set.h"
#include "services/boards/board_ops.h"
#include "services/floor/floor_plan_saver.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {

// The board's sets with the room column rebuilt: with `replace` the rooms are
// exactly the names (other rooms also leave other columns), else the missing
// names are added. None when there is no room column or nothing to hold.
std::optional<QList<models::LayoutItemSet>> roomColumnWith(const models::Layout& board, int roomColumn,
                                                           const QStringList& names, bool replace);

// True when the main board was rewritten; never throws. The action counted from its
// click as `counted` (which `ops` writes for) goes on when the board was written; it is
// given up when not, named with why when a check here refused it before anything was sent.
QCoro::Task<bool> setRoomButtons(CORVANE_HELD UserAction& counted, BoardOps ops, QStringList names, bool replace);

// The action of a plan read from a photo that names its rooms, as the log names it.
QString photoPlanAction(const QStringList& rooms);

struct RoomsAndPlan {
    bool roomsChanged = false;
    bool planSaved = false;
};
// The Where buttons a plan from a photo names, then the plan, as the one action `counted`,
// settled here: the plan is saved through `saver` (after `planStarts`, which shows it) only
// once the buttons were written, and the log says how far it got when it stops short.
QCoro::Task<RoomsAndPlan> setRoomsThenPlan(CORVANE_HELD UserAction counted, BoardOps ops, QStringList rooms,
                                           bool replace, models::FloorPlan plan, std::shared_ptr<FloorPlanSaver> saver,
                                           std::function<void()> planStarts);

}  // namespace corvane::services
