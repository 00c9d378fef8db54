/*
 * Applies each tap to the room list's own state and draws nothing; RoomListView calls these
 * methods and then redraws. The two chip toggles empty all five chip fields before filling one, so
 * a row opened for a person closes one open for a room. The selection is a single variant, so
 * choosing a person drops a selected room and the other way round.
 */
#include "widgets/room_list/room_list_state.h"

namespace corvane::widgets::room_list {

namespace {

// The open-row field of that kind, const or not.
template <class State>
auto& chipRowOf(State& s, ChipRow row) {
    // Gives back the field itself, not a copy, so toggleRowChips and closeChipRow can write
    // through it.
    switch (row) {
        case ChipRow::roomState: return s.stateChipsRoom;
        case ChipRow::roomCall: return s.callChipsRoom;
        case ChipRow::personState: return s.stateChipsPerson;
        case ChipRow::personMove: return s.moveChipsPerson;
        case ChipRow::personDay: return s.dayChipsPerson;
    }
    return s.stateChipsRoom;
}

}  // namespace

bool RoomListState::roomSelected(const QString& room) const {
    return selection && std::holds_alternative<SelRoom>(*selection) && std::get<SelRoom>(*selection).room == room;
}

bool RoomListState::personSelected(const QString& key) const {
    return selection && std::holds_alternative<SelPerson>(*selection) && std::get<SelPerson>(*selection).key == key;
}

std::optional<QString> RoomListState::selectedPerson() const {
    if (!selection || !std::holds_alternative<SelPerson>(*selection)) return std::nullopt;
    return std::get<SelPerson>(*selection).key;
}

std::optional<QString> RoomListState::selectedRoom() const {
    if (!selection || !std::holds_alternative<SelRoom>(*selection)) return std::nullopt;
    return std::get<SelRoom>(*selection).room;
}

const std::optional<QString>& RoomListState::chipsOf(ChipRow row) const { return chipRowOf(*this, row); }

// The call picks stay here: toggleRoomChips clears them when a call row opens, takeCall when the
// call is sent.
void RoomListState::closeChips() {
    stateChipsRoom.reset();
    callChipsRoom.reset();
    stateChipsPerson.reset();
    moveChipsPerson.reset();
    dayChipsPerson.reset();
}

void RoomListState::closeChipRow(ChipRow row) { chipRowOf(*this, row).reset(); }

void RoomListState::tapGroup(const QString& key, const std::optional<QString>& room) {
    if (collapsed.contains(key))
        collapsed.remove(key);
    else
        collapsed.insert(key);
    if (room) selection = SelRoom{*room};
}

void RoomListState::toggleRoomChips(const QString& room, bool call) {
    std::optional<QString>& row = call ? callChipsRoom : stateChipsRoom;
    // Read before closeChips() empties the field `row` refers to, or a second tap would open the
    // row again instead of closing it.
    const bool wasOpen = row == room;
    closeChips();
    if (!wasOpen) {
        row = room;
        if (call) {
            composeWho.reset();
            composeWhat.reset();
        }
    }
    selection = SelRoom{room};
}

void RoomListState::toggleRowChips(ChipRow row, const QString& key) {
    std::optional<QString>& open = chipRowOf(*this, row);
    // Kind and key must both match: with a person's state row open, a tap for their move row swaps
    // the two rows.
    const bool wasOpen = open == key;
    closeChips();
    if (!wasOpen) open = key;
    selection = SelPerson{key};
}

void RoomListState::takeCall() {
    callChipsRoom.reset();
    composeWho.reset();
    composeWhat.reset();
}

void RoomListState::checkedOut(const QString& key) {
    if (personSelected(key)) selection.reset();
    closeChips();
}

void RoomListState::toggleLocating() {
    locating = !locating;
    if (locating) closeChips();
}

void RoomListState::toggleCollapseAll(const QStringList& rooms, const QString& lastGroupKey) {
    // One collapsed group is enough to expand all: with 1 of 5 collapsed, the first tap opens
    // everything and the next collapses everything.
    if (collapsed.isEmpty()) {
        for (const QString& room : rooms) collapsed.insert(room);
        collapsed.insert(lastGroupKey);
    } else {
        collapsed.clear();
    }
}

void RoomListState::pickLocated(const models::Presence& person, const QStringList& rooms, const QString& lastGroupKey) {
    locatedKey = person.key();
    locating = false;
    selection = SelPerson{person.key()};
    if (person.room()) {
        collapsed.remove(*person.room());
        // A person in a room outside `rooms` needs the last group open to be seen.
        if (!rooms.contains(*person.room())) collapsed.remove(lastGroupKey);
    } else {
        collapsed.remove(lastGroupKey);
    }
}

void RoomListState::backToList() {
    selection.reset();
    locating = false;
}

}  // namespace corvane::widgets::room_list
