#pragma once

// What the room list's pieces ask of the view: each tap that changes what the
// list has open or starts a host's action. The view makes the change, rebuilds
// and calls the host; the pieces only read the state.

#include "models/people/presence.h"
#include "models/rooms/room_state.h"
#include "widgets/room_list/room_list_state.h"

#include <QString>

#include <optional>

namespace corvane::widgets::room_list {

class RoomListActions {
public:
    virtual ~RoomListActions() = default;

    // A header: its tap, "State…" and "Call…".
    virtual void tapGroup(const QString& key, const std::optional<QString>& room) = 0;
    virtual void toggleRoomChips(const QString& room, bool call) = 0;
    // A row: its tap, "Today…", "State…", "Move to…" and "Check out".
    virtual void selectPerson(const QString& key) = 0;
    virtual void toggleRowChips(ChipRow row, const QString& key) = 0;
    virtual void checkout(const QString& key) = 0;
    // A chip row: a chip that closes its row, the call's picks and Send, a move.
    virtual void closeChipRow(ChipRow row) = 0;
    virtual void pickWho(const QString& who) = 0;
    virtual void pickWhat(const QString& what) = 0;
    virtual void send(const QString& room) = 0;
    virtual void moveTo(const models::Presence& person, const QString& room) = 0;
    // The toolbar.
    virtual void toggleLocating() = 0;
    virtual void clearLocated() = 0;
    virtual void toggleCollapseAll() = 0;
    virtual void newDay() = 0;
    // The pane: Locate's pick and close, "‹ Back to list".
    virtual void pickLocated(const models::Presence& person) = 0;
    virtual void closeLocate() = 0;
    virtual void backToList() = 0;

protected:
    RoomListActions() = default;
    RoomListActions(const RoomListActions&) = default;
    RoomListActions& operator=(const RoomListActions&) = default;
};

}  // namespace corvane::widgets::room_list
