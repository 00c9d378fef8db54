// What the room list has open, moved by each tap without a widget: the chip
// rows (one open at a time), the call picks, Locate and the collapse switch.

#include "widgets/room_list/room_list_state.h"
#include "room_list_fixture.h"
#include "widgets/room_list/room_list_rules.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::widgets::room_list;

namespace {

// Drives RoomListState directly, with no view, and reads back which rows are open, what is
// selected and which groups are collapsed. openRows() asks chipsOf() about the five chip rows and
// joins the open ones as "name:owner", so a second open row would show up as an extra part after a
// comma. The tests send one state object through a chain of calls, each starting from what the
// last one left.
QString openRows(const RoomListState& s) {
    QStringList open;
    for (const auto& [row, name] : {std::pair{ChipRow::roomState, "state"}, std::pair{ChipRow::roomCall, "call"},
                                    std::pair{ChipRow::personState, "pstate"}, std::pair{ChipRow::personMove, "move"},
                                    std::pair{ChipRow::personDay, "day"}})
        if (const auto& who = s.chipsOf(row)) open << QString::fromLatin1(name) + ":" + *who;
    return open.join(',');
}

TEST(RoomListState, EachTapOpensOneChipRowAndSelectsWhatItBelongsTo) {
    struct Step {
        const char* name;
        std::function<void(RoomListState&)> tap;
        QString open;
        std::optional<QString> room;
        std::optional<QString> person;
    };
    // The order of the steps is part of the test, since a toggle opens or closes depending on the
    // step before. The flag of toggleRoomChips() picks the call row when true and the state row
    // when false. Selecting a person drops the selected room, and closing a row leaves the
    // selection alone.
    const QList<Step> steps = {
        {"a room's State… opens its row", [](auto& s) { s.toggleRoomChips("Lab", false); }, "state:Lab", "Lab", {}},
        {"its Call… swaps the row", [](auto& s) { s.toggleRoomChips("Lab", true); }, "call:Lab", "Lab", {}},
        {"Call… again closes it", [](auto& s) { s.toggleRoomChips("Lab", true); }, "", "Lab", {}},
        {"a person's Move to… opens theirs",
         [](auto& s) { s.toggleRowChips(ChipRow::personMove, "p1"); },
         "move:p1",
         {},
         "p1"},
        {"another person's State… closes it",
         [](auto& s) { s.toggleRowChips(ChipRow::personState, "p2"); },
         "pstate:p2",
         {},
         "p2"},
        {"a chip of the row closes it, the selection stays",
         [](auto& s) { s.closeChipRow(ChipRow::personState); },
         "",
         {},
         "p2"},
        {"Today… opens the day row",
         [](auto& s) { s.toggleRowChips(ChipRow::personDay, "s:Ana"); },
         "day:s:Ana",
         {},
         "s:Ana"},
        {"Locate closes every row", [](auto& s) { s.toggleLocating(); }, "", {}, "s:Ana"},
        {"checking out the selected person drops the selection", [](auto& s) { s.checkedOut("s:Ana"); }, "", {}, {}},
    };
    // One state for all steps, so a leftover from an earlier tap shows up in a later comparison.
    RoomListState s;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.tap(s);
        EXPECT_EQ(openRows(s), step.open);
        EXPECT_EQ(s.selectedRoom(), step.room);
        EXPECT_EQ(s.selectedPerson(), step.person);
    }
}

TEST(RoomListState, ANewCallStartsWithoutPicksAndSendingTakesThem) {
    RoomListState s;
    // The picks are set by hand before any row is open, to tell apart which row's opening clears
    // them.
    s.composeWho = "Ana";
    s.composeWhat = "Help";
    s.toggleRoomChips("Exam 1", false);
    EXPECT_EQ(s.composeWho, "Ana") << "the state row keeps the picks";
    s.toggleRoomChips("Exam 1", true);
    EXPECT_FALSE(s.composeWho);
    EXPECT_FALSE(s.composeWhat);
    s.composeWho = "Ana";
    s.composeWhat = "Help";
    // Taking the call closes its row as well as clearing both picks, so the next call cannot
    // inherit them.
    s.takeCall();
    EXPECT_FALSE(s.callChipsRoom);
    EXPECT_FALSE(s.composeWho);
    EXPECT_FALSE(s.composeWhat);
}

TEST(RoomListState, GroupsCollapseOneByOneOrAllAndLocateOpensThePersonsGroup) {
    const QStringList rooms = {"Exam 1", "Lab"};
    RoomListState s;
    // The first argument is the group to collapse or expand, the second the room to select. The
    // last group passes nullopt, which leaves the earlier room selected.
    s.tapGroup("Lab", QStringLiteral("Lab"));
    EXPECT_TRUE(s.collapsed.contains("Lab"));
    EXPECT_EQ(s.selectedRoom(), "Lab");
    s.tapGroup(elsewhereKey(), std::nullopt);
    EXPECT_TRUE(s.collapsed.contains(elsewhereKey()));
    EXPECT_EQ(s.selectedRoom(), "Lab") << "the last group selects no room";
    // Lab and the last group are collapsed at this point. One collapsed group is enough to make
    // this expand everything; only from a fully expanded list does the next call collapse all, the
    // last group included.
    s.toggleCollapseAll(rooms, elsewhereKey());
    EXPECT_TRUE(s.collapsed.isEmpty()) << "any collapsed: all expand";
    s.toggleCollapseAll(rooms, elsewhereKey());
    EXPECT_EQ(s.collapsed, (QSet<QString>{"Exam 1", "Lab", elsewhereKey()}));

    s.locating = true;
    // Everything is collapsed here, and picking patient 4 opens only Lab, the group that holds
    // him; Exam 1 and the last group stay shut.
    s.pickLocated(listPatient(4, QStringLiteral("Lab")), rooms, elsewhereKey());
    EXPECT_EQ(s.locatedKey, "p4");
    EXPECT_FALSE(s.locating);
    EXPECT_EQ(s.selectedPerson(), "p4");
    EXPECT_EQ(s.collapsed, (QSet<QString>{"Exam 1", elsewhereKey()}));
    // Garden is not among the rooms passed in, so the group to open is the last one.
    s.pickLocated(listPatient(5, QStringLiteral("Garden")), rooms, elsewhereKey());
    EXPECT_EQ(s.collapsed, (QSet<QString>{"Exam 1"})) << "a room off the board is in the last group";
    // Set by hand so that backToList() has both a selection and an open chooser to clear.
    s.locating = true;
    s.backToList();
    EXPECT_FALSE(s.selection);
    EXPECT_FALSE(s.locating);
}

}  // namespace
