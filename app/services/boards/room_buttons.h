#pragma once

// Makes the main board's room column (its Where buttons) follow a list of
// room names, so the board's rooms follow the floor plan.

#include "models/layout/layout.h"
#include "models/layout/layout_item_set.h"
#include "services/boards/board_ops.h"
#include "services/page/commands_in_flight.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

namespace corvane::services {

// The board's sets with the room column rebuilt: with `replace` the rooms are
// exactly the names (other rooms also leave other columns), else the missing
// names are added. None when there is no room column or nothing to hold.
std::optional<QList<models::LayoutItemSet>> roomColumnWith(const models::Layout& board, int roomColumn,
                                                           const QStringList& names, bool replace);

// True when the main board was rewritten; never throws. The action counted from its
// click as `what` is settled when it ends, named with why when a check here refuses it
// before anything is sent (an empty ticket counts nothing).
QCoro::Task<bool> setRoomButtons(CommandsInFlight::Ticket counted, QString what, BoardOps ops, QStringList names,
                                 bool replace);

}  // namespace corvane::services
