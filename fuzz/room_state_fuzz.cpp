// Reads any text as a stored room-state entry and as a room-states or
// status-lists settings layout, and writes what it read back.

#include "fuzz_input.h"
#include "models/layout/layout.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state.h"
#include "models/rooms/room_state_layout.h"

using namespace corvane::models;

namespace corvane::fuzz::room_state_fuzz {

int run(const uint8_t* data, size_t size) {
    const auto json = parseJson(corvane::fuzz::asText(data, size));
    if (!json) return 0;
    // The same JSON is tried as an entry and then as a layout; failing as an entry does not end
    // the run. The entry's own time also serves as a length for countdownText, which so gets
    // values chosen by the input.
    if (const auto entry = RoomStateEntry::fromJson(*json)) {
        corvane::fuzz::dumpAll(entry->toJson());
        (void)entry->deadlineIn({});
        (void)countdownText(std::chrono::microseconds(entry->at().micros()));
    }
    const Layout layout = Layout::fromJson(*json);
    const RoomStateConfig config = roomStateConfigFromLayout(layout);
    corvane::fuzz::dumpAll(roomStatesItemSet(config.buttons(), config.channel(), config.roomColumnTitle()).toJson());
    const auto lists = statusListsFromLayout(layout);
    for (const auto& set : statusListsToSets(lists)) corvane::fuzz::dumpAll(set.toJson());
    (void)patientButtonsFrom(lists);
    (void)newStatusListId(lists);
    (void)newRoomStateId(config.buttons(), QString());
    // Starts at -1, before the first column, and goes on to 0 and 1 without checking that the
    // layout has such columns.
    for (int column = -1; column < 2; ++column) (void)statusListByRoom(column, layout);
    return 0;
}

}  // namespace corvane::fuzz::room_state_fuzz
