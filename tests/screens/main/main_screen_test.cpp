/*
 * Takes the main screen through opening, being covered, losing and regaining the foreground,
 * session expiry and disposal. The fixture tests publish events on the page service or move the
 * timers forward, then read the outcome from the screen's state, from signal spies on its shell,
 * or from the navigator. Two table tests call the placement and region rules directly, without a
 * screen. Teardown and screen changes finish after the call that starts them, so they are waited
 * for; a test that opens several screens in a row waits for the old page service to go before it
 * opens the next.
 */
#include "screens/main/main_screen.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/startup/main_cloud_probe.h"

#include "platform/url/url_opener.h"
#include "services/activity/category_lines.h"
#include "services/device/device_options_service.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"
#include "support/main_screen_fixture.h"
#include "support/wait_until.h"
#include "support/window_activation.h"
#include "ui/navigator.h"
#include "widgets/update_notice.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>

using namespace corvane;
using corvane::services::PageConnectionState;

namespace {

using MainScreenTest = corvane::testing::MainScreenFixture;

// The flag given to open() is the only difference between the rows: false begins connected, true
// begins idle.
TEST_F(MainScreenTest, AHandOverStartsConnectedAndAResumeFromCacheStartsIdle) {
    struct Row {
        bool startedWithoutCloud;
        PageConnectionState expected;
    };
    for (const Row row : {Row{false, PageConnectionState::connected}, Row{true, PageConnectionState::idle}}) {
        SCOPED_TRACE(row.startedWithoutCloud);
        screens::MainScreen* made = open(row.startedWithoutCloud);
        EXPECT_EQ(made->state().connectionState(), row.expected);
        // The screen's own streams; the pages and acknowledgements go to the session's desk.
        EXPECT_EQ(made->subscriptionCount(), 7);
        EXPECT_TRUE(made->isShown());
        EXPECT_TRUE(made->hasRoomStateRecorder());
        // A new root drops the main screen. Both the screen and its page service must be gone
        // before the next row, or that row would open beside leftovers of this one.
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitUntil([this] { return screen.isNull() && pageService.isNull(); }));
    }
}

TEST_F(MainScreenTest, TheStateFollowsTheServiceStreams) {
    screens::MainScreen* screen = open();
    auto& state = screen->state();
    // The spies count changes, so a repeated or missing notification fails the test even when the
    // final value is right.
    QSignalSpy connection(&state, &screens::MainScreenState::connectionStateChanged);
    QSignalSpy level(&state, &screens::MainScreenState::reconnectLevelChanged);
    QSignalSpy outage(&state, &screens::MainScreenState::longOutageChanged);

    pageService->events().publishConnectionState(PageConnectionState::reconnecting);
    EXPECT_EQ(state.connectionState(), PageConnectionState::reconnecting);
    // The way to level 3 is seen as three changes, not as one jump to the last value.
    dropHubUntilLevel(3);
    EXPECT_EQ(state.reconnectLevel(), 3);
    EXPECT_EQ(level.count(), 3);
    // A full minute of timer time, 60,000 ms, with the connection still down makes the outage a
    // long one. The flag changes once.
    timers->advance(60'000);
    EXPECT_TRUE(state.longOutage());
    EXPECT_EQ(connection.count(), 1);
    EXPECT_EQ(outage.count(), 1);

    // Covered by another screen, the state waits; back on top, it shows what is current.
    QSignalSpy layoutWanted(&screen->shell(), &screens::MainShell::mainLayoutWanted);
    QSignalSpy channels(&screen->shell(), &screens::MainShell::channelsChanged);
    // From here the main screen is covered. The events below still reach the service, but the
    // state must keep saying reconnecting and no layout may be asked for until the screen is on
    // top again.
    navigator->push(new QWidget);
    pageService->events().publishConnectionState(PageConnectionState::connected);
    // The health moves on while the state waits. That is why the level is compared with the
    // service's current value after the return, and not with the 3 from above.
    pageService->health().connectSucceeded();
    pageService->health().episodeStarted();
    pageService->events().publishChannelUpdates();
    pageService->events().publishSendChannelRebound(QStringLiteral("x"));
    EXPECT_EQ(state.connectionState(), PageConnectionState::reconnecting);
    EXPECT_EQ(layoutWanted.count(), 0);
    ASSERT_TRUE(navigator->pop());
    // Catching up may finish after pop() has returned. The connection state is waited for first,
    // and the checks below rely on that. The channel update and the rebound published meanwhile
    // come to one channels signal and one layout request.
    ASSERT_TRUE(waitUntil([&] { return state.connectionState() == PageConnectionState::connected; }));
    EXPECT_EQ(state.reconnectLevel(), pageService->health().level());
    EXPECT_EQ(channels.count(), 1);
    EXPECT_EQ(layoutWanted.count(), 1) << "the send channel changed meanwhile";
}

// Tells three events apart: a channel update refreshes the emergency state and the channels, a
// rebound asks for the main layout, and a layout update is passed on with its id.
TEST_F(MainScreenTest, ChannelAndLayoutEventsAskForTheirReloads) {
    screens::MainScreen* screen = open();
    QSignalSpy layoutWanted(&screen->shell(), &screens::MainShell::mainLayoutWanted);
    QSignalSpy emergency(&screen->shell(), &screens::MainShell::emergencyRefreshWanted);
    QSignalSpy changed(&screen->shell(), &screens::MainShell::layoutChanged);
    QSignalSpy channels(&screen->shell(), &screens::MainShell::channelsChanged);

    // The send channel matches the one the board's first load asked for: no reload.
    const screens::MainLayoutController& layout = screen->board()->layoutController();
    // The first load has to be done before anything is published. Only then is there a requested
    // channel to compare with, and the next assertion makes that match an explicit precondition of
    // the zero below.
    ASSERT_TRUE(waitUntil([&] { return layout.layout().has_value(); }));
    ASSERT_EQ(layout.requestedSendChannelId(), pageService->sendChannelId());
    pageService->events().publishChannelUpdates();
    EXPECT_EQ(layoutWanted.count(), 0);
    EXPECT_EQ(emergency.count(), 1);
    EXPECT_EQ(channels.count(), 1);

    // Unlike the plain channel update, the rebound does ask for the layout: the count goes from 0
    // to 1.
    pageService->events().publishSendChannelRebound(QStringLiteral("x"));
    EXPECT_EQ(layoutWanted.count(), 1);

    // The count stays at 1, so this event asks for no main layout here. Its id goes out as the
    // first argument of layoutChanged, and listeners can decide from it.
    pageService->events().publishLayoutUpdate(QStringLiteral("unrelated"));
    EXPECT_EQ(layoutWanted.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("unrelated"));
}

TEST_F(MainScreenTest, DisposalCancelsEveryTimerAndSubscriptionAndReleasesTheServices) {
    // Opened without the cloud so that the cloud probe is armed. A timer count of zero after
    // disposal would prove nothing if no timer had been running before, hence the check for active
    // ones.
    screens::MainScreen* made = open(true);
    ASSERT_TRUE(made->cloudProbe()->armed());
    EXPECT_GT(timers->activeCount(), 0);
    QSignalSpy disposing(&made->shell(), &screens::MainShell::disposing);
    // The QPointer turns null when the service is destroyed, so the test can poll for its end
    // without touching freed memory.
    QPointer<services::SignalRPageService> service = pageService;

    navigator->setRoot(new QLabel(QStringLiteral("next")));
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_EQ(disposing.count(), 1);
    EXPECT_EQ(timers->activeCount(), 0);
    // Waited for apart from the screen, because the service may live a little longer than the
    // screen that used it.
    ASSERT_TRUE(waitUntil([&] { return service.isNull(); }));
}

TEST_F(MainScreenTest, TheFrameOffersItsSlotsAndTheOverlayCoversTheScreen) {
    screens::MainScreen* screen = open();
    // The lookup needs both the type and the object name to match, so a renamed slot fails here
    // with its name in the message.
    for (const char* name :
         {"viewToggleSlot", "historyButtonSlot", "miniButtonSlot", "channelSwitcherSlot", "soundChipSlot",
          "indicatorSlot", "settingsButtonSlot", "bannerSlot", "roomBandSlot", "stripSlot", "updateNoticeSlot",
          "viewSlot", "actionsSlot", "historyPaneSlot", "bottomBarsSlot", "overlaySlot"})
        EXPECT_NE(screen->findChild<screens::MainSlot*>(QString::fromLatin1(name)), nullptr) << name;

    // An empty slot (the banner holds the compose field).
    auto* slot = screen->frame()->bottomBarsSlot();
    EXPECT_TRUE(slot->isEmpty());
    EXPECT_TRUE(slot->isHidden());
    auto* band = new QLabel(QStringLiteral("band"));
    // The slot follows its content: it shows when a visible widget is mounted, hides when that
    // widget hides, though it is not empty then, and is empty again once the widget is deleted.
    slot->mount(band);
    EXPECT_FALSE(slot->isHidden());
    band->hide();
    EXPECT_TRUE(slot->isHidden());
    // Deleted from outside, without telling the slot, which has to notice by itself that its
    // content is gone.
    delete band;
    EXPECT_TRUE(slot->isEmpty());

    screen->overlaySlot()->mount(new QLabel(QStringLiteral("takeover")));
    // rect() starts at 0,0 while geometry() counts from the parent, so the two are equal only if
    // the position and the size both match.
    EXPECT_EQ(screen->overlaySlot()->geometry(), screen->rect());
}

// Stacking takes a window taller than wide that is also narrow or has the touch look. So 700 by
// 900 stacks with touch and not without, while 1280 by 800 stays unstacked even with touch. 580 by
// 400 is narrow but wider than tall: it keeps the column, with an extent of 92 in place of 110.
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

namespace {

using MainScreenLifecycleTest = corvane::testing::MainScreenFixture;

TEST_F(MainScreenLifecycleTest, AnExpiredSessionSignsOutToTheLoginScreen) {
    open();
    pageService->events().publishSessionExpired();
    ASSERT_TRUE(waitUntil([this] { return navigator->current()->objectName() == QStringLiteral("loginScreen"); }));
    // The whole list is compared, so a second message for the same expiry would fail too.
    EXPECT_EQ(signOutMessages, QStringList{QStringLiteral("Session expired. Please sign in")});
    // The login screen can be current while the old screen is still being taken down, so the
    // teardown has its own wait.
    ASSERT_TRUE(waitUntil([this] { return screen.isNull() && pageService.isNull(); }));
}

// Another screen on top (Account, Network health, the board screen) does not keep
// the user on a dead session: the expiry, reported once, still signs out.
TEST_F(MainScreenLifecycleTest, AnExpiryWhileCoveredStillSignsOut) {
    open();
    auto* account = new QWidget;
    account->setObjectName(QStringLiteral("accountScreen"));
    navigator->push(account);
    // The other screen must be on top before the expiry is published, or this would only repeat
    // the uncovered case above.
    ASSERT_TRUE(waitUntil([this] { return navigator->current()->objectName() == QStringLiteral("accountScreen"); }));
    pageService->events().publishSessionExpired();
    ASSERT_TRUE(waitUntil([this] { return navigator->current()->objectName() == QStringLiteral("loginScreen"); }));
    EXPECT_EQ(signOutMessages, QStringList{QStringLiteral("Session expired. Please sign in")});
    ASSERT_TRUE(waitUntil([this] { return screen.isNull() && pageService.isNull(); }));
}

// Back in the foreground, the toasts this computer showed are cleared.
TEST_F(MainScreenLifecycleTest, AReturnToTheForegroundClearsTheToasts) {
    open();
    // Opening already cancels once, which sets the baseline. Waiting for it keeps that first
    // cancel from being taken for the one the return brings.
    ASSERT_TRUE(waitUntil([this] { return toasts->initialised == 1 && toasts->cancels == 1; }));
    corvane::testing::leaveApplication();
    corvane::testing::returnToApplication();
    ASSERT_TRUE(waitUntil([this] { return toasts->cancels == 2; }));
}

// Each focus of a desktop window is a return: the local-network sweep runs at most once a minute.
TEST_F(MainScreenLifecycleTest, TheSweepOnReturnRunsAtMostOnceAMinute) {
    // Set before open() so that the screen starts with this transport. Loopback, an empty
    // interface list and no route text keep the test off the real network.
    makeLan = [] {
        services::LanTransportOptions options;
        options.bindAddress = QHostAddress(QHostAddress::LocalHost);
        // No fixed port: test processes run side by side.
        options.port = 0;
        options.interfaces = [] { return QList<services::LanInterface>{}; };
        options.routeText = []() -> std::optional<QString> { return std::nullopt; };
        return services::LanTransport::maybeCreate({}, options);
    };
    open();
    corvane::testing::CategoryLines lines("corvane.lan");
    // Sweeps are counted by their log line, so the words "sweep done" in the corvane.lan category
    // are something this test depends on.
    const auto sweeps = [&] {
        return std::count_if(lines.lines().begin(), lines.lines().end(),
                             [](const QString& line) { return line.contains(u"sweep done"); });
    };
    // One full round of leaving and returning, as a focus change on the desktop gives.
    const auto focus = [] {
        corvane::testing::leaveApplication();
        corvane::testing::returnToApplication();
    };
    focus();
    ASSERT_TRUE(waitUntil([&] { return sweeps() == 1; }));
    // At 59,999 ms after the first sweep a focus is ignored; 1 ms later, at 60,000, the next one
    // sweeps. This also shows that the ignored focus does not start the minute again, or the last
    // wait would fail.
    timers->advance(59'999);
    focus();
    // A sweep that must not happen cannot be waited for, so the event loop gets time to run one
    // before the count is read.
    corvane::testing::settle();
    EXPECT_EQ(sweeps(), 1);
    timers->advance(1);
    focus();
    ASSERT_TRUE(waitUntil([&] { return sweeps() == 2; }));
}

TEST_F(MainScreenLifecycleTest, TheWarmUpBuildsOutOfSightUnlessInSimpleMode) {
    struct Row {
        bool simple;
        bool warms;
    };
    for (const Row row : {Row{false, true}, Row{true, false}}) {
        SCOPED_TRACE(row.simple);
        screens::MainScreen* made = open();
        // The option changes after the screen is open but before the delay has passed, and it
        // still decides whether the warm-up takes place.
        ASSERT_TRUE(corvane::testing::awaitTask(
            made->state().deviceOptions().set(&models::DeviceOptions::simpleMode, row.simple)));
        QSignalSpy warming(&made->state(), &screens::MainScreenState::warmingUpChanged);
        // The warm-up is due at 5,000 ms: still off at 4,999 and, outside simple mode, on with the
        // next millisecond. In simple mode the flag stays false at the same moment.
        timers->advance(4999);
        EXPECT_FALSE(made->state().warmingUp());
        timers->advance(1);
        EXPECT_EQ(made->state().warmingUp(), row.warms);
        if (row.warms) {
            // The cool-down counts from the next frame.
            ASSERT_TRUE(waitUntil([&] { return made->warmUpPending(); }));
            // The cool-down lasts 600 ms: still warming at 599, over at 600. Had the timers moved
            // before warmUpPending() was true, that time would have passed before the cool-down
            // began. The two changes counted are the flag going on and going off.
            timers->advance(599);
            EXPECT_TRUE(made->state().warmingUp());
            timers->advance(1);
            EXPECT_FALSE(made->state().warmingUp());
            EXPECT_EQ(warming.count(), 2);
        }
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitUntil([this] { return pageService.isNull(); }));
    }
}

TEST_F(MainScreenLifecycleTest, AReturnToTheForegroundProbesTheCloudOfAResumedSession) {
    int probes = 0;
    // The second argument to open() edits the dependencies before the screen is built. This probe
    // counts its calls and answers false.
    open(true, [&](screens::MainScreenDeps& d) {
        d.cloudProbe = [&]() -> QCoro::Task<bool> {
            ++probes;
            co_return false;
        };
    });
    QSignalSpy resumed(&screen->shell(), &screens::MainShell::resumed);
    corvane::testing::leaveApplication();
    EXPECT_EQ(resumed.count(), 0);
    corvane::testing::returnToApplication();
    // The resumed signal is checked without a wait because it is out by the time the return has
    // been made. The probe runs as a task, so its count is polled.
    EXPECT_EQ(resumed.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return probes == 1; }));
}

TEST_F(MainScreenLifecycleTest, TheTouchLookNeverProbesTheAudio) {
    struct Row {
        bool touch;
        bool attempted;
    };
    for (const Row row : {Row{true, false}, Row{false, true}}) {
        SCOPED_TRACE(row.touch);
        // The raw pointer is kept only to read what was played. Once the factory has run, a
        // unique_ptr owns the player, so it is read before the new root takes the screen down.
        auto* player = new corvane::testing::FakeAlertPlayer;
        open(false, [&](screens::MainScreenDeps& d) {
            d.touchLook = row.touch;
            d.makeAudioPlayer = [player] { return std::unique_ptr<platform::AlertPlayer>(player); };
        });
        // Settling suits both rows: the touch row expects no sound, and there is no event to wait
        // for when nothing happens.
        corvane::testing::settle();
        EXPECT_EQ(!player->played.isEmpty(), row.attempted);
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitUntil([this] { return pageService.isNull(); }));
    }
}

}  // namespace

namespace {

// Checks which regions the frame shows for a given window, view and set of options. The rules are
// a plain function of their inputs, so no window is opened.
TEST(MainFrameRegions, FollowTheWindowTheViewAndTheOptions) {
    using models::MainView;
    struct Row {
        const char* name;
        screens::MainFrameInputs in;
        screens::MainFrameRegions out;
    };
    // Sets only the window and the view; the other inputs keep their defaults, so a row states
    // just what differs from them.
    auto inputs = [](QSize window, MainView view = MainView::classic) {
        screens::MainFrameInputs in;
        in.window = window;
        in.view = view;
        return in;
    };
    // Takes the inputs by value, applies one change to that copy and returns it, so no row affects
    // another.
    auto with = [](screens::MainFrameInputs in, auto change) {
        change(in);
        return in;
    };
    // The flags of each expected result stand in the order of the checks at the end: view toggle,
    // history button, mini button, banner, room band, strip, actions, history pane. At 1000 by 499
    // it is the height that takes away the pane button and the strip, since 1000 by 800 further
    // down keeps the button.
    const Row rows[] = {
        {"desktop, classic", inputs({1280, 800}), {true, true, true, true, false, true, true, false}},
        {"1000 by 499: no pane button, no strip",
         inputs({1000, 499}),
         {true, false, true, true, false, false, true, false}},
        {"narrow: no toggle", inputs({420, 800}), {false, false, true, true, false, true, true, false}},
        {"simple mode: no toggle",
         with(inputs({1280, 800}), [](auto& in) { in.simpleMode = true; }),
         {false, true, true, true, false, true, true, false}},
        {"touch look: no mini button",
         with(inputs({1280, 800}), [](auto& in) { in.touchLook = true; }),
         {true, true, false, true, false, true, true, false}},
        {"history view without a page: no banner, no strip, no actions",
         inputs({1280, 800}, MainView::history),
         {true, false, true, false, false, false, false, false}},
        {"plan view with a room picked: actions",
         with(inputs({1280, 800}, MainView::plan), [](auto& in) { in.roomPicked = true; }),
         {true, true, true, true, false, true, true, false}},
        {"room cards, classic, no page: the band",
         with(inputs({1280, 800}), [](auto& in) { in.roomCardsOnMain = true; }),
         {true, true, true, true, true, true, true, false}},
        {"room cards with a page: no band",
         with(inputs({1280, 800}),
              [](auto& in) {
                  // The same option as in the row before, so the incoming page alone accounts for
                  // the missing band.
                  in.roomCardsOnMain = true;
                  in.hasIncoming = true;
              }),
         {true, true, true, true, false, true, true, false}},
        {"history pane on: the pane, no strip",
         with(inputs({1280, 800}), [](auto& in) { in.historyPaneShown = true; }),
         {true, true, true, true, false, false, true, true}},
        // The pane's flag set: the strip hides only while the pane is on (it fits, the view is not history).
        {"pane flag at 800 wide: no pane, the strip",
         with(inputs({800, 800}), [](auto& in) { in.historyPaneShown = true; }),
         {true, false, true, true, false, true, true, false}},
        {"pane flag at 999 wide: no pane, the strip",
         with(inputs({999, 800}), [](auto& in) { in.historyPaneShown = true; }),
         {true, false, true, true, false, true, true, false}},
        {"pane flag at 1000 wide: the pane, no strip",
         with(inputs({1000, 800}), [](auto& in) { in.historyPaneShown = true; }),
         {true, true, true, true, false, false, true, true}},
        {"pane flag at 1280 wide: the pane, no strip",
         with(inputs({1280, 800}), [](auto& in) { in.historyPaneShown = true; }),
         {true, true, true, true, false, false, true, true}},
        {"pane flag in the history view: neither",
         with(inputs({1280, 800}, MainView::history), [](auto& in) { in.historyPaneShown = true; }),
         {true, false, true, false, false, false, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Compared field by field so that a failure names the region, while the trace names the
        // row.
        const auto out = screens::mainFrameRegions(row.in);
        EXPECT_EQ(out.viewToggle, row.out.viewToggle);
        EXPECT_EQ(out.historyButton, row.out.historyButton);
        EXPECT_EQ(out.miniButton, row.out.miniButton);
        EXPECT_EQ(out.banner, row.out.banner);
        EXPECT_EQ(out.roomBand, row.out.roomBand);
        EXPECT_EQ(out.strip, row.out.strip);
        EXPECT_EQ(out.actions, row.out.actions);
        EXPECT_EQ(out.historyPane, row.out.historyPane);
    }
}

using MainFrameRulesTest = corvane::testing::MainScreenFixture;

TEST_F(MainFrameRulesTest, AMountedRegionHidesWhenTheRulesSaySo) {
    open();
    // An empty slot is hidden anyway, so something has to be mounted before the effect of the
    // rules can be seen.
    auto* strip = new QLabel(QStringLiteral("strip"));
    screen->frame()->stripSlot()->mount(strip);
    EXPECT_FALSE(screen->frame()->stripSlot()->isHidden());
    screen->state().setMainView(models::MainView::history);
    EXPECT_TRUE(screen->frame()->stripSlot()->isHidden());
    screen->state().setMainView(models::MainView::classic);
    EXPECT_FALSE(screen->frame()->stripSlot()->isHidden());
    // At this width the strip shows at a height of 800 but not at 450. The view changes above act
    // at once; a resize reaches the frame through events, hence the wait.
    window->resize(1280, 450);
    ASSERT_TRUE(waitUntil([&] { return screen->frame()->stripSlot()->isHidden(); }));
}

}  // namespace

namespace {

// Reports failure for any address and opens nothing, so the test cannot start a browser on the
// machine it runs on.
class NoBrowser final : public platform::UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

using MainUpdateNoticeTest = corvane::testing::MainScreenFixture;

TEST_F(MainUpdateNoticeTest, TheNoticeTakesNoSpaceUntilANewerVersionIsReported) {
    NoBrowser browser;
    open(false, [&](screens::MainScreenDeps& d) { d.urlOpener = &browser; });
    // The notice is mounted from the start but hidden, and its slot hides with it, which is how it
    // takes no space.
    auto* slot = screen->frame()->updateNoticeSlot();
    auto* notice = qobject_cast<widgets::UpdateNotice*>(slot->content());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(slot->isHidden());
    // A version far above the running one, so the test need not change when the program's own
    // version grows.
    notice->setLatest(QStringLiteral("999.0.0"));
    EXPECT_FALSE(slot->isHidden());
}

}  // namespace
