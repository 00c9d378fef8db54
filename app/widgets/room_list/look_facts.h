#pragma once

// What a row's or a header's look is worked out from: the host's data, what
// the list has open, its colours, the build's clock and who was overdue then.

#include "models/core/timestamp.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/room_list/room_list_state.h"
#include "widgets/room_list/room_list_style.h"

#include <QSet>
#include <QString>

namespace corvane::widgets::room_list {

struct LookFacts {
    const FloorViewInputs& in;
    const RoomListState& state;
    const ListColors& colors;
    models::Timestamp clock;
    const QSet<QString>& overdue;
};

}  // namespace corvane::widgets::room_list
