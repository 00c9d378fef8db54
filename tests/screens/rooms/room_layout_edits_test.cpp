// The rooms surface's layout edits as pure functions: a renamed room's running
// timer is announced with what is left of it, and every column's values count.

#include "screens/rooms/room_layout_edits.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Builds small layout and state values and compares what the pure edit functions return, with no
// screen or store involved. The first test passes a state entry and a later time to
// renamedRoomWireId and checks the remaining timer. The second gathers button values from two
// columns into one set.
TEST(RoomLayoutEditsTest, RenamedRoomKeepsWhatIsLeftOfItsTimer) {
    const models::Timestamp set = models::Timestamp::fromMSecs(1'700'000'000'000);
    struct Case {
        const char* name;
        QString stateId;
        qint64 elapsedMs;
        QString expected;
    };
    // The remainder is rounded up and never falls below 1. From 600 seconds, 100.2 elapsed leaves
    // 499.8, sent as 500. After 700 it would be -100, so t1 is sent and the room soon reads as
    // overdue again.
    const Case cases[] = {
        {"no timer", QStringLiteral("ready"), 5'000, QStringLiteral("ready")},
        {"whole seconds left", QStringLiteral("turning~t600"), 100'000, QStringLiteral("turning~t500")},
        {"a part second counts as one", QStringLiteral("turning~t600"), 100'200, QStringLiteral("turning~t500")},
        {"overdue stays overdue", QStringLiteral("turning~t600"), 700'000, QStringLiteral("turning~t1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const models::RoomStateEntry entry(set, c.stateId, QStringLiteral("State"));
        // The clock is passed in as the set time plus the elapsed time, so the result does not
        // depend on when the test runs.
        EXPECT_EQ(screens::renamedRoomWireId(entry, {}, set.addMSecs(c.elapsedMs)), c.expected);
    }
}

TEST(RoomLayoutEditsTest, AllButtonValuesAreTrimmedAcrossColumns) {
    const QList<models::LayoutItem> rooms{models::LayoutItem(QStringLiteral(" Op 1 "), 0),
                                          models::LayoutItem(QStringLiteral("Op 2"), 1)};
    const QList<models::LayoutItem> staff{models::LayoutItem(QStringLiteral("Anna"), 0)};
    const models::Layout layout(
        QStringLiteral("l1"), QStringLiteral("a1"), QStringLiteral("Main"), true, false,
        {models::LayoutItemSet(QStringLiteral("Rooms"), 2, QString(), QString(), QString(), rooms),
         models::LayoutItemSet(QStringLiteral("Staff"), 1, QString(), QString(), QString(), staff)});
    // " Op 1 " loses its outer spaces but keeps the inner one. Comparing sets leaves column order
    // out of the check.
    EXPECT_EQ(screens::allButtonValues(layout),
              (QSet<QString>{QStringLiteral("Op 1"), QStringLiteral("Op 2"), QStringLiteral("Anna")}));
}

}  // namespace
