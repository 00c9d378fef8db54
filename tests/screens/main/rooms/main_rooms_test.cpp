/*
 * Checks that the main screen wires its rooms object to the rest of the screen. The first test
 * opens the screen and pushes device options, a change of view and account settings into the
 * screen state, then reads the result back from the band slot, the room actions and the patient
 * placing, without calling those directly. Its steps build on each other, because the picks near
 * the end rely on the slots as the earlier steps left them. The second test tears the screen down
 * while two room actions are still running.
 */
#include "screens/main/rooms/main_rooms.h"

#include "platform/unawaited_task.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/rooms/patients_from_pages.h"
#include "screens/main/rooms/room_band.h"
#include "screens/main/rooms/room_picker.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/views/view_area.h"
#include "services/device/device_options_service.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/main_screen_fixture.h"
#include "ui/bottom_bars.h"
#include "ui/navigator.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace corvane;

namespace {

using MainRoomsTest = corvane::testing::MainScreenFixture;

TEST_F(MainRoomsTest, TheBandAndThePickerAreMountedAndFollowTheScreenState) {
    screens::MainScreen* made = open();
    screens::MainRooms* rooms = made->rooms();
    ASSERT_NE(rooms, nullptr);
    ASSERT_EQ(made->frame()->roomBandSlot()->content(), rooms->band());
    // The view area fills the view slot and hosts the picker.
    ASSERT_EQ(made->frame()->viewSlot()->content(), made->views()->area());
    ASSERT_TRUE(rooms->picker());
    EXPECT_EQ(made->views()->area()->hostedPicker(), rooms->picker());
    EXPECT_EQ(&rooms->actions().bars(), &made->bottomBars());
    EXPECT_EQ(made->bottomBars().messenger(), made->messenger());

    // The band shows with the device option, in the classic view, without a page in the banner.
    auto& state = made->state();
    services::DeviceOptionsService& options = state.deviceOptions();
    // Each write is awaited and must succeed, so the checks below read settled options. Timer fill
    // goes to false and last signal to true, so swapping the two flags on their way to the actions
    // would fail.
    ASSERT_TRUE(corvane::testing::awaitTask(options.set(&models::DeviceOptions::roomCardsOnMain, true)));
    ASSERT_TRUE(corvane::testing::awaitTask(options.set(&models::DeviceOptions::roomCardTimerFill, false)));
    ASSERT_TRUE(corvane::testing::awaitTask(options.set(&models::DeviceOptions::roomCardShowLastSignal, true)));
    EXPECT_FALSE(made->frame()->roomBandSlot()->isHidden());
    EXPECT_TRUE(rooms->actions().cardShowLastSignal());
    EXPECT_FALSE(rooms->actions().cardTimerFill());
    // The room cards option stays on throughout, so here the view alone hides the band and brings
    // it back.
    state.setMainView(models::MainView::plan);
    EXPECT_TRUE(made->frame()->roomBandSlot()->isHidden());
    state.setMainView(models::MainView::classic);
    EXPECT_FALSE(made->frame()->roomBandSlot()->isHidden());

    // Account settings: the timer lengths and whether pages place patients.
    screens::MainAccountSettings settings = state.accountSettings();
    // Edits a copy of the current settings, so nothing but these two fields differs when the copy
    // is set back.
    settings.roomTimers = {60, 120};
    settings.pagesPlacePatients = true;
    state.setAccountSettings(settings);
    EXPECT_EQ(rooms->actions().roomTimers(), (QList<int>{60, 120}));
    EXPECT_TRUE(rooms->patients().pagesPlacePatients());

    // Picking a room opens the picker and the actions; cancelling closes them.
    QSignalSpy picked(&rooms->actions(), &screens::RoomStateActions::pickChanged);
    rooms->actions().pickRoom(QStringLiteral("Room 2"));
    EXPECT_EQ(rooms->actions().pickedRoom(), QStringLiteral("Room 2"));
    // The spy was attached before the pick, so a count of 1 means that one pick emitted
    // pickChanged exactly once.
    EXPECT_EQ(picked.count(), 1);
    EXPECT_FALSE(rooms->picker()->isHidden());
    EXPECT_FALSE(made->frame()->actionsSlot()->isHidden());
    rooms->actions().cancelRoomPick();
    EXPECT_EQ(rooms->actions().pickedRoom(), std::nullopt);
    EXPECT_TRUE(rooms->picker()->isHidden());

    // A view area that fills the view slot hosts a picker of its own.
    auto* viewArea = new QWidget;
    made->frame()->viewSlot()->mount(viewArea);
    screens::RoomPicker* hosted = rooms->hostPicker(viewArea);
    // From here on rooms->picker() is the hosted one. It starts hidden because the earlier pick
    // was cancelled, and the next pick has to open this picker.
    EXPECT_EQ(rooms->picker(), hosted);
    EXPECT_TRUE(hosted->isHidden());
    rooms->actions().pickRoom(QStringLiteral("Room 1"));
    EXPECT_FALSE(hosted->isHidden());
}

}  // namespace

namespace {

TEST_F(MainRoomsTest, PeopleWorkInFlightWhenTheScreenGoesEndsQuietly) {
    screens::MainScreen* made = open();
    // A QPointer becomes null when its object is destroyed, so the last wait can see the service
    // go without owning it.
    QPointer<services::SignalRPageService> service = pageService;
    screens::RoomStateActions& actions = made->rooms()->actions();
    // Started and left running, as a tap would.
    corvane::platform::startUnawaited(actions.addPatientTo(QStringLiteral("Room 1")), QStringLiteral("test: patient"));
    corvane::platform::startUnawaited(actions.setRoomTimer(QStringLiteral("Room 1"), std::chrono::seconds(300)),
                                      QStringLiteral("test: timer"));
    // Replacing the root starts the teardown while neither task has been awaited. The actions
    // reference points into the screen and must not be used after this.
    navigator->setRoot(new QWidget);
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    // The service has to go as well: work still in flight may not keep it alive for good.
    ASSERT_TRUE(waitUntil([&] { return service.isNull(); }));
}

}  // namespace
