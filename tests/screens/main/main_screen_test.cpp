#include "screens/main/main_screen.h"

#include "services/page/page_service.h"
#include "support/main_screen_fixture.h"
#include "ui/navigator.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>

using namespace corvane;
using corvane::services::PageConnectionState;

namespace {

using MainScreenTest = corvane::testing::MainScreenFixture;

TEST_F(MainScreenTest, AHandOverStartsConnectedAndAResumeFromCacheStartsIdle) {
    struct Row {
        bool startedWithoutCloud;
        PageConnectionState expected;
    };
    for (const Row row : {Row{false, PageConnectionState::connected}, Row{true, PageConnectionState::idle}}) {
        SCOPED_TRACE(row.startedWithoutCloud);
        screens::MainScreen* made = open(row.startedWithoutCloud);
        EXPECT_EQ(made->state().wiring._connectionState, row.expected);
        EXPECT_EQ(made->subscriptionCount(), 9);
        EXPECT_TRUE(made->isShown());
        EXPECT_TRUE(made->hasRoomStateRecorder());
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitUntil([this] { return screen.isNull() && pageService.isNull(); }));
    }
}

TEST_F(MainScreenTest, TheStateFollowsTheServiceStreams) {
    screens::MainScreen* screen = open();
    auto& state = screen->state();
    QSignalSpy connection(&state, &screens::MainScreenState::connectionStateChanged);
    QSignalSpy level(&state, &screens::MainScreenState::reconnectLevelChanged);
    QSignalSpy outage(&state, &screens::MainScreenState::longOutageChanged);

    pageService->_setState(PageConnectionState::reconnecting);
    EXPECT_EQ(state.wiring._connectionState, PageConnectionState::reconnecting);
    emit pageService->health.levelChanged(3);
    EXPECT_EQ(state.wiring._reconnectLevel, 3);
    EXPECT_EQ(level.count(), 1);
    emit pageService->health.longOutageChanged(true);
    EXPECT_TRUE(state.wiring._longOutage);
    EXPECT_EQ(connection.count(), 1);
    EXPECT_EQ(outage.count(), 1);

    // A screen covered by another one is not "shown": its fields stay.
    navigator->push(new QWidget);
    pageService->_setState(PageConnectionState::connected);
    EXPECT_EQ(state.wiring._connectionState, PageConnectionState::reconnecting);
}

TEST_F(MainScreenTest, ChannelAndLayoutEventsAskForTheirReloads) {
    screens::MainScreen* screen = open();
    QSignalSpy layoutWanted(screen, &screens::MainScreen::mainLayoutWanted);
    QSignalSpy emergency(screen, &screens::MainScreen::emergencyRefreshWanted);
    QSignalSpy changed(screen, &screens::MainScreen::layoutChanged);
    QSignalSpy channels(&screen->state(), &screens::MainScreenState::channelsChanged);

    // The send channel matches the one the latest load asked for: no reload.
    screen->state().board._requestedSendChannelId = pageService->sendChannelId();
    pageService->_channelTick();
    EXPECT_EQ(layoutWanted.count(), 0);
    EXPECT_EQ(emergency.count(), 1);
    EXPECT_EQ(channels.count(), 1);

    screen->state().board._requestedSendChannelId = QStringLiteral("another");
    pageService->_channelTick();
    EXPECT_EQ(layoutWanted.count(), 1);

    pageService->_sendChannelRebound(QStringLiteral("x"));
    EXPECT_EQ(layoutWanted.count(), 2);

    pageService->_layoutChanged(QStringLiteral("unrelated"));
    EXPECT_EQ(layoutWanted.count(), 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("unrelated"));
}

TEST_F(MainScreenTest, DisposalCancelsEveryTimerAndSubscriptionAndReleasesTheServices) {
    screens::MainScreen* made = open(true);
    made->state().header._cloudProbeTimer.startRepeating(*timers, std::chrono::seconds(30), [] {});
    made->state().board._layoutRetryTimer.startOnce(*timers, std::chrono::seconds(20), [] {});
    EXPECT_GT(timers->activeCount(), 0);
    QSignalSpy disposing(made, &screens::MainScreen::disposing);
    QPointer<services::SignalRPageService> service = pageService;

    navigator->setRoot(new QLabel(QStringLiteral("next")));
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_EQ(disposing.count(), 1);
    EXPECT_EQ(timers->activeCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return service.isNull(); }));
}

TEST_F(MainScreenTest, TheFrameOffersItsSlotsAndTheOverlayCoversTheScreen) {
    screens::MainScreen* screen = open();
    for (const char* name :
         {"viewToggleSlot", "historyButtonSlot", "miniButtonSlot", "channelSwitcherSlot", "soundChipSlot",
          "indicatorSlot", "settingsButtonSlot", "bannerSlot", "roomBandSlot", "stripSlot", "updateNoticeSlot",
          "viewSlot", "actionsSlot", "historyPaneSlot", "bottomBarsSlot", "overlaySlot"})
        EXPECT_NE(screen->findChild<screens::MainSlot*>(QString::fromLatin1(name)), nullptr) << name;

    auto* slot = screen->frame()->roomBandSlot();
    EXPECT_TRUE(slot->isHidden());
    auto* band = new QLabel(QStringLiteral("band"));
    slot->mount(band);
    EXPECT_FALSE(slot->isHidden());
    band->hide();
    EXPECT_TRUE(slot->isHidden());
    delete band;
    EXPECT_TRUE(slot->isEmpty());

    screen->overlaySlot()->mount(new QLabel(QStringLiteral("takeover")));
    EXPECT_EQ(screen->overlaySlot()->geometry(), screen->rect());
}

TEST(WorkAreaPlacement, StacksOnlyInTallNarrowOrTouchWindows) {
    struct Row {
        QSize window;
        bool touch;
        bool stacked;
        int extent;
    };
    const Row rows[] = {
        {{500, 700}, false, true, 56},    // taller than wide and narrow
        {{700, 900}, false, false, 110},  // taller than wide, not narrow, desktop
        {{700, 900}, true, true, 56},     // the touch look stacks it
        {{580, 400}, false, false, 92},   // narrow landscape: a narrow column
        {{1280, 800}, true, false, 110},
    };
    for (const Row& row : rows) {
        const auto placement = screens::workAreaPlacement(row.window, row.touch);
        EXPECT_EQ(placement.stacked, row.stacked) << row.window.width() << "x" << row.window.height();
        EXPECT_EQ(placement.actionsExtent, row.extent);
    }
}

}  // namespace
