#pragma once

// What the room list has open: collapsed groups, the selection, which chip row
// is open, the call picks, Locate and the located person. It never holds office
// data; the view owns it and its pieces read it. The moves a tap makes are
// methods here, so they can be checked without widgets.

#include "models/people/presence.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace corvane::widgets::room_list {

struct SelRoom {
    QString room;
    friend bool operator==(const SelRoom&, const SelRoom&) = default;
};
struct SelPerson {
    QString key;
    friend bool operator==(const SelPerson&, const SelPerson&) = default;
};
// What the pane shows; none is the third state.
using Sel = std::variant<SelRoom, SelPerson>;

// The chip rows that open under a header or a row; one at most is open.
enum class ChipRow { roomState, roomCall, personState, personMove, personDay };

struct RoomListState {
    QSet<QString> collapsed;
    std::optional<Sel> selection;
    std::optional<QString> stateChipsRoom;
    std::optional<QString> callChipsRoom;
    std::optional<QString> stateChipsPerson;
    std::optional<QString> moveChipsPerson;
    std::optional<QString> dayChipsPerson;
    std::optional<QString> composeWho;
    std::optional<QString> composeWhat;
    bool locating = false;
    std::optional<QString> locatedKey;

    bool roomSelected(const QString& room) const;
    bool personSelected(const QString& key) const;
    std::optional<QString> selectedPerson() const;
    std::optional<QString> selectedRoom() const;
    // The room or person whose chip row of that kind is open.
    const std::optional<QString>& chipsOf(ChipRow row) const;

    void closeChips();
    void closeChipRow(ChipRow row);
    // A header tap: collapses or expands the group and selects its room.
    void tapGroup(const QString& key, const std::optional<QString>& room);
    // "State…" or "Call…" of a room: opens its row (a new call starts with no
    // picks) or closes it, and selects the room.
    void toggleRoomChips(const QString& room, bool call);
    // "Today…", "State…" or "Move to…" of a person: the same for a person.
    void toggleRowChips(ChipRow row, const QString& key);
    // The picks of a call being sent: they and the call row go.
    void takeCall();
    // A checked-out person's selection and every chip row go.
    void checkedOut(const QString& key);
    void toggleLocating();
    // Collapses every group, or expands all when any is collapsed.
    void toggleCollapseAll(const QStringList& rooms, const QString& lastGroupKey);
    // Locate's pick: the person is located and selected and their group opens.
    void pickLocated(const models::Presence& person, const QStringList& rooms, const QString& lastGroupKey);
    // "‹ Back to list": no selection and no Locate.
    void backToList();
};

}  // namespace corvane::widgets::room_list
