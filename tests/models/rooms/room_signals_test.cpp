/*
 * Checks how signals are matched to rooms. One half derives room and staff names from the columns
 * of a board; the other reads pages, whose composed items hold names and tagged texts, to tell
 * whether a page sets a status, whether it alerts, which state it carries and which room it means.
 * Room names decide the matching, so the tests vary blanks, duplicates and names that appear in
 * two columns. lastSignalByRoom then picks a latest page for each name asked for.
 */
#include "models/rooms/room_signals.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

using Item = notifications::LayoutItem;

// A page without a created time stays undated, which the test of the newest page relies on.
NotifySignalBroadcasted signalPage(QList<Item> items, std::optional<Timestamp> created = std::nullopt,
                                   const QString& id = {}) {
    SignalFields f;
    f.composedMessage = std::move(items);
    f.created = created;
    f.signalId = id;
    return NotifySignalBroadcasted(std::move(f), id);
}

Item composed(const QString& value, const QString& tag = {}) { return Item(0, value, QStringLiteral("none"), tag); }

LayoutItem button(const QString& value, const QString& tag = {}) {
    return LayoutItem(value, 0, QStringLiteral("none"), tag);
}

LayoutItemSet signalColumn(const QString& title, QList<LayoutItem> items) {
    return LayoutItemSet(title, 1, QStringLiteral("white"), QStringLiteral("black"), {}, std::move(items));
}

TEST(RoomNames, SharedNotaroomAndTrailingBlanks) {
    const Layout board(
        {}, {}, {}, false, false,
        {signalColumn(QStringLiteral("Who"), {button(QStringLiteral("Ann")), button(QStringLiteral("Desk")),
                                              button(QStringLiteral("Room 3"))}),
         signalColumn(QStringLiteral("What"), {button(QStringLiteral("Lab"))}),
         signalColumn(
             QStringLiteral("Where"),
             {button(QStringLiteral("Room 1")), button(QStringLiteral("Room 1 ")), button(QStringLiteral("Lab")),
              button(QStringLiteral("Desk"), QStringLiteral("notaroom;")), button(QStringLiteral("Room 1")),
              button(QStringLiteral("  ")), button(QStringLiteral("Room 3 "))})});
    const RoomNames names = roomNamesFrom(2, board);
    // Room names are compared as written, so "Room 1" and "Room 1 " are two rooms while the exact
    // repeat counts once. Lab also stands in the What column, so it is listed as shared and not as
    // a room. "Room 3 " stays a room because the Who button has no blank at its end.
    EXPECT_EQ(names.rooms, (QStringList{"Room 1", "Room 1 ", "Room 3 "}));
    EXPECT_EQ(names.sharedNames, (QStringList{"Lab"}));
    // Desk stands on a notaroom Where button and Room 3 matches a Where value once trimmed.
    EXPECT_EQ(staffNamesFrom(2, board), (QStringList{"Ann"}));
    EXPECT_EQ(roomNamesFrom(0, Layout()), RoomNames{});
}

TEST(RoomSignals, ComposedTagsAndStatusTests) {
    // The first tag belongs to the item with the room name and is empty, the second to the item
    // with the state. The alert token follows the id only when asked for.
    EXPECT_EQ(roomStateComposedTags(true, QStringLiteral("turning~t600")),
              (QStringList{QString(), QStringLiteral("status;id=turning~t600;alert;")}));
    EXPECT_EQ(roomStateComposedTags(false, QStringLiteral("ready"))[1], QStringLiteral("status;id=ready;"));

    const auto plain =
        signalPage({composed(QStringLiteral("Room 1")), composed(QStringLiteral("Help"), QStringLiteral("is=what;"))});
    EXPECT_FALSE(isStatusSignal(plain));
    const auto quiet = signalPage({composed(QStringLiteral("Room 1")),
                                   composed(QStringLiteral("Ready"), QStringLiteral("STATUS;id=ready;alerted;"))});
    // Tokens are compared whole and without case: STATUS counts as status, but alerted is not
    // alert. The loud page below shows that blanks around a token don't matter either.
    EXPECT_TRUE(isStatusSignal(quiet));
    EXPECT_FALSE(isAlertingStatusSignal(quiet));
    const auto loud = signalPage({composed(QStringLiteral("Room 1")),
                                  composed(QStringLiteral("Waiting"), QStringLiteral("status;id=waiting; Alert ;"))});
    EXPECT_TRUE(isAlertingStatusSignal(loud));
    // An alert token outside a status item does not make a status page alert.
    EXPECT_FALSE(isAlertingStatusSignal(signalPage({composed(QStringLiteral("x"), QStringLiteral("alert;"))})));
}

TEST(RoomSignals, StateAndRoomOfAStatusPage) {
    const auto p = signalPage({composed(QStringLiteral("Ann"), QStringLiteral("status;presence;kind=staff;")),
                               composed(QStringLiteral("Room 2 "), {}), composed(QStringLiteral("Room 2"), {}),
                               composed(QStringLiteral("Needs cleaning"), QStringLiteral("status;id=turning~t600;"))});
    const auto state = stateOfStatusSignal(p);
    ASSERT_TRUE(state);
    // Ann's item also has a status token but no id, so the state comes from the last item, which
    // has one. The label is that item's text.
    EXPECT_EQ(state->first, QStringLiteral("turning~t600"));
    EXPECT_EQ(state->second, QStringLiteral("Needs cleaning"));
    // The order of the page decides, not the order of the names passed in: Ann is the first item,
    // so she is found before Room 2.
    EXPECT_EQ(roomOfStatusSignal(p, {QStringLiteral("Room 2"), QStringLiteral("Ann")}), QStringLiteral("Ann"));
    EXPECT_EQ(roomOfStatusSignal(p, {QStringLiteral("Room 2")}), QStringLiteral("Room 2"));
    EXPECT_FALSE(roomOfStatusSignal(p, {QStringLiteral("Room 9")}));
    // An id token with nothing after it counts as no state.
    EXPECT_FALSE(stateOfStatusSignal(signalPage({composed(QStringLiteral("x"), QStringLiteral("status;id=;"))})));
}

// The newest page stands first in the input, so a plain last-one-wins loop would fail for Room 1.
// The undated page names Room 1 too but loses to the dated ones; it counts for Room 3, where
// nothing else exists. A page with two names serves both, and a room without a page gets no entry.
TEST(RoomSignals, LastSignalByRoomTakesTheNewest) {
    const Timestamp t = *Timestamp::parse(QStringLiteral("2026-03-02T10:00:00Z"));
    const auto newer = signalPage({composed(QStringLiteral("Room 1")), composed(QStringLiteral("Room 2"))},
                                  t.addSecs(60), QStringLiteral("newer"));
    const auto older = signalPage({composed(QStringLiteral("Room 1"))}, t, QStringLiteral("older"));
    const auto undated = signalPage({composed(QStringLiteral("Room 3")), composed(QStringLiteral("Room 1"))},
                                    std::nullopt, QStringLiteral("undated"));
    const QList<NotifySignalBroadcasted> pages{newer, older, undated};
    const auto last = lastSignalByRoom(pages, {QStringLiteral("Room 1"), QStringLiteral("Room 2"),
                                               QStringLiteral("Room 3"), QStringLiteral("Room 4")});
    EXPECT_EQ(last.value(QStringLiteral("Room 1")).id(), QStringLiteral("newer"));
    EXPECT_EQ(last.value(QStringLiteral("Room 2")).id(), QStringLiteral("newer"));
    EXPECT_EQ(last.value(QStringLiteral("Room 3")).id(), QStringLiteral("undated"));
    EXPECT_FALSE(last.contains(QStringLiteral("Room 4")));
    EXPECT_TRUE(lastSignalByRoom(pages, {}).isEmpty());
    EXPECT_EQ(pages[0].id(), QStringLiteral("newer"));  // the input keeps its order
}

}  // namespace
