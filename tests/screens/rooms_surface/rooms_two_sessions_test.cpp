// A room state set on one computer's rooms surface reaches the other's: stored
// there with the state's label and shown on its card.

#include "screens/rooms/rooms_screen.h"

#include "platform/unawaited_task.h"
#include "services/device/main_screen_store.h"
#include "services/page/page_service.h"
#include "services/stores/room_state_store.h"
#include "support/two_session_harness.h"
#include "ui/navigator.h"
#include "widgets/admin/admin_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

namespace corvane::testing {
namespace {

// Sets a room state on one session's rooms screen and checks that the other session shows and
// stores it. openRooms turns the floor plan view off in the prefs, pushes a new screen and hands
// it back after the wait for loading. The test opens one per session, sets the state on the first
// and waits for its signal before looking at the second.
screens::RoomsScreen* openRooms(OfficeSession& s) {
    const auto written = QCoro::waitFor(services::MainScreenStore(s.prefs).setRoomsFloorPlanView(false));
    EXPECT_TRUE(written.ok());
    auto* screen = new screens::RoomsScreen(*s.service, *s.store, s.prefs, nullptr);
    QSignalSpy loaded(screen, &screens::RoomsScreen::loaded);
    s.navigator->push(screen);
    // QSignalSpy::wait returns true only for a signal sent after it is called, so a load that
    // finished during the push is found by the count instead; otherwise up to 8000 ms are allowed.
    EXPECT_TRUE(!loaded.isEmpty() || loaded.wait(8000));
    return screen;
}

TEST(RoomsTwoSessionsTest, AStateSetHereReachesTheOtherComputer) {
    TwoSessionHarness office;
    TwoSessionHarness::Options options;
    options.lan = false;
    ASSERT_TRUE(office.start(options));
    OfficeSession& a = office.first();
    OfficeSession& b = office.second();
    screens::RoomsScreen* here = openRooms(a);
    screens::RoomsScreen* there = openRooms(b);
    ASSERT_TRUE(here->shownRooms().contains(QStringLiteral("Op 1")));
    ASSERT_TRUE(there->shownRooms().contains(QStringLiteral("Op 1")));

    const models::RoomStateButton ready(QStringLiteral("ready"), QStringLiteral("Ready"), 2);
    QSignalSpy set(here, &screens::RoomsScreen::stateSet);
    platform::startUnawaited(here->_setState(QStringLiteral("Op 1"), ready), QStringLiteral("test"));
    ASSERT_TRUE(set.wait(8000));
    EXPECT_TRUE(set.first().first().toBool());

    ASSERT_TRUE(TwoSessionHarness::waitFor([&] { return there->roomStates().contains(QStringLiteral("Op 1")); }));
    EXPECT_EQ(there->roomStates().find(QStringLiteral("Op 1"))->label(), QStringLiteral("Ready"));
    const auto stored = services::RoomStateStore(b.prefs).all();
    // find on a missing room would give the end iterator, so the entry is asserted before its
    // label is read.
    ASSERT_TRUE(stored.contains(QStringLiteral("Op 1")));
    EXPECT_EQ(stored.find(QStringLiteral("Op 1"))->label(), QStringLiteral("Ready"));
}

}  // namespace
}  // namespace corvane::testing
