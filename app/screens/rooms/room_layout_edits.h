#pragma once

// Edits of an account's layout for the rooms surface's room management, as pure
// functions: the layout in, the changed columns out.

#include "models/board/button_purpose.h"
#include "models/core/timestamp.h"
#include "models/floor/floor_plan.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"
#include "models/rooms/room_state.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::screens {

// Every button's value, trimmed, in every column.
QSet<QString> allButtonValues(const models::Layout& layout);

// Why the plan cannot take `name` for a room: one of its elements has it; none when free.
std::optional<QString> planNameTaken(const models::FloorPlan& plan, const QString& name);

// The layout with its columns replaced by `sets`.
models::Layout layoutWithSets(const models::Layout& layout, const QList<models::LayoutItemSet>& sets);

// The state id a renamed room's state is announced with: with a timer, the
// whole seconds still to run (at least one, so an overdue timer stays overdue).
QString renamedRoomWireId(const models::RoomStateEntry& entry, const QList<models::RoomStateButton>& buttons,
                          models::Timestamp now);

// The columns with every button of `purpose` named `name` passed through `change`
// (columns keep their name, size, colours and tag); none when no such button exists.
std::optional<QList<models::LayoutItemSet>> withButtonsOf(
    const models::Layout& layout, int roomColumn, models::ButtonPurpose purpose, const QString& name,
    const std::function<models::LayoutItem(const models::LayoutItem&)>& change);

}  // namespace corvane::screens
