/*
 * Checks how a list of room names is turned into buttons on a board. The first tests call
 * roomColumnWith directly on boards built in memory and compare the columns it returns, or the
 * empty optional when there is nothing to write. The last test runs setRoomButtons, which loads
 * the main board, writes the changed columns and announces the board, with lambdas in place of the
 * backend. kBoard is the common starting point and is never modified.
 */
#include "services/boards/room_buttons.h"
#include "support/await_task.h"
#include "support/board_button.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using namespace corvane::models;
using corvane::services::BoardOps;
using corvane::services::roomColumnWith;
using corvane::services::setRoomButtons;
using corvane::testing::boardButton;

namespace {

LayoutItemSet buttonColumn(const QString& title, QList<LayoutItem> items) {
    // Size 3 and the tag are fixed whatever the items, so a test can tell a recomputed size from a
    // kept one and see that the tag survives.
    return LayoutItemSet(title, 3, QStringLiteral("white"), QStringLiteral("navy"), QStringLiteral("col;"),
                         std::move(items));
}

Layout boardOf(QList<LayoutItemSet> sets) {
    return Layout(QStringLiteral("L1"), {}, QStringLiteral("Main"), false, false, std::move(sets));
}

// "label[tag]@order" for each button of a set.
QStringList shownButtons(const LayoutItemSet& set) {
    QStringList out;
    for (const auto& item : set.items())
        out.append(item.value() + (item.tag().isEmpty() ? QString() : "[" + item.tag() + "]") + "@" +
                   QString::number(item.sortOrder()));
    return out;
}

// The Where buttons are listed out of order on purpose of the checks: C has order 1, Desk 0, A 2.
// C under What counts as a room through its tag, while Desk under Where does not.
const Layout kBoard = boardOf({
    buttonColumn(QStringLiteral("Who"), {boardButton("Ann", 0)}),
    buttonColumn(QStringLiteral("What"), {boardButton("Help", 0), boardButton("C", 1, "is=where;")}),
    buttonColumn(QStringLiteral("Where"),
                 {boardButton("C", 1), boardButton("Desk", 0, "is=what;"), boardButton("A", 2)}),
});

TEST(RoomButtonsTest, ReplaceKeepsKnownRoomsAndDropsTheRestEverywhere) {
    // Names are trimmed, blanks are skipped and repeats are found regardless of case, so these
    // four come down to A and B. C is not among them and goes from both columns, which shrinks
    // What from size 3 to 1.
    const auto sets = roomColumnWith(kBoard, 2, {" A ", "B", "b", ""}, true);
    ASSERT_TRUE(sets);
    ASSERT_EQ(sets->size(), 3);
    EXPECT_EQ(shownButtons(sets->at(2)), (QStringList{"Desk[is=what;]@0", "A@1", "B@2"}));
    EXPECT_EQ(sets->at(2).size(), 3);
    EXPECT_EQ(sets->at(2).tag(), QStringLiteral("col;"));
    EXPECT_EQ(shownButtons(sets->at(1)), (QStringList{"Help@0"}));
    EXPECT_EQ(sets->at(1).size(), 1);
    EXPECT_TRUE(sets->at(0).isSameAs(kBoard.itemSets().at(0)));
}

TEST(RoomButtonsTest, AddOnlyAddsMissingNamesButStillRenumbers) {
    const auto same = roomColumnWith(kBoard, 2, {"A", "a", "C"}, false);
    ASSERT_TRUE(same);
    // Nothing is missing, yet the list changes from C, Desk, A to Desk, C, A, because it now
    // follows the sort orders.
    EXPECT_EQ(shownButtons(same->at(2)), (QStringList{"Desk[is=what;]@0", "C@1", "A@2"}));
    const auto added = roomColumnWith(kBoard, 2, {"Lab"}, false);
    ASSERT_TRUE(added);
    EXPECT_EQ(shownButtons(added->at(2)).last(), QStringLiteral("Lab@3"));

    // Rooms held mostly by a column whose buttons default to another purpose get
    // fresh buttons tagged as rooms there.
    const Layout tagged = boardOf(
        {buttonColumn(QStringLiteral("Who"), {boardButton("R1", 0, "is=where;"), boardButton("R2", 1, "is=where;")}),
         buttonColumn(QStringLiteral("Where"), {boardButton("R3", 0)})});
    // Index 1 points at Where with its single room R3, but Who holds two rooms and therefore
    // receives R4.
    const auto fresh = roomColumnWith(tagged, 1, {"R4"}, false);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(shownButtons(fresh->at(0)).last(), QStringLiteral("R4[is=where;]@2"));
}

TEST(RoomButtonsTest, NothingToHoldOrNoColumnGivesNone) {
    const Layout onlyRooms =
        boardOf({buttonColumn(QStringLiteral("Where"), {boardButton("A", 0), boardButton("B", 1)})});
    // Replacing with no names would empty the only column, so the result is no value rather than a
    // board without buttons.
    EXPECT_FALSE(roomColumnWith(onlyRooms, 0, {}, true));
    EXPECT_FALSE(roomColumnWith(boardOf({}), -1, {"A"}, false));
}

TEST(RoomButtonsTest, SetRoomButtonsWritesAndAnnouncesTheMainBoard) {
    struct Case {
        bool haveBoard;
        bool writeOk;
        bool writeThrows;
        bool expected;
    };
    const Case cases[] = {
        {true, true, false, true}, {false, true, false, false}, {true, false, false, false}, {true, true, true, false}};
    for (const auto& c : cases) {
        QStringList announced;
        QList<LayoutItemSet> written;
        BoardOps ops;
        ops.mainLayout = [&c]() -> QCoro::Task<std::optional<Layout>> {
            std::optional<Layout> board = c.haveBoard ? std::optional<Layout>(kBoard) : std::nullopt;
            co_return board;
        };
        ops.roomStateConfig = []() -> QCoro::Task<RoomStateConfig> {
            RoomStateConfig config({}, std::nullopt, QStringLiteral(" where "));
            co_return config;
        };
        ops.replaceLayoutItemSets = [&c, &written](QString, QList<LayoutItemSet> sets) -> QCoro::Task<bool> {
            // Thrown inside a coroutine, the exception is kept in the task and rises when the task
            // is awaited; setRoomButtons has to turn it into false.
            if (c.writeThrows) throw std::runtime_error("offline");
            written = sets;
            const bool ok = c.writeOk;
            co_return ok;
        };
        ops.announceLayoutChanged = [&announced](QString id) { announced.append(id); };
        const QStringList names{"A", "B"};
        const bool ok = corvane::testing::awaitTask(setRoomButtons(corvane::testing::noAction(), ops, names, true));
        EXPECT_EQ(ok, c.expected);
        EXPECT_EQ(announced, ok ? QStringList{"L1"} : QStringList{});
        // Without a board or after the throw, written is still empty and at(2) would be out of
        // range.
        if (ok) {
            EXPECT_EQ(shownButtons(written.at(2)), (QStringList{"Desk[is=what;]@0", "A@1", "B@2"}));
        }
    }
}

}  // namespace
