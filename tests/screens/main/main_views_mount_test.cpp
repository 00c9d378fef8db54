// The view parts as a constructed main screen mounts them: in their slots,
// following the toggle and the stored options, and the compact panel over the
// screen while the mini window shows, giving way to an emergency.

#include "screens/main/main_views_mount.h"
#include "models/signals/seeded_signal.h"
#include "screens/main/desktop/compact_panel_host.h"
#include "screens/main/desktop/desktop_intents.h"
#include "screens/main/incoming/incoming_controller.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/room_band.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/views/history_pane.h"
#include "screens/main/views/mini_button.h"
#include "screens/main/views/mode_toggle.h"
#include "screens/main/views/view_area.h"
#include "screens/main/views/view_modes.h"
#include "services/delivery/signal_store.h"
#include "services/device/alert_store.h"
#include "services/device/main_screen_store.h"
#include "services/page/page_service.h"
#include "support/main_screen_fixture.h"
#include "support/window_harness.h"
#include "ui/navigator.h"
#include "widgets/recent_signals_strip.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <QToolButton>

using namespace corvane;
using corvane::models::MainView;
using corvane::services::WindowMode;

namespace {

using MainViewsMountTest = corvane::testing::MainScreenFixture;

TEST_F(MainViewsMountTest, ThePartsSitInTheirSlotsAndFollowTheToggleAndTheStoredView) {
    ASSERT_TRUE(QCoro::waitFor(services::MainScreenStore(prefs).setSimpleMode(false)));
    ASSERT_TRUE(QCoro::waitFor(services::MainScreenStore(prefs).setMainView(MainView::cards)));
    screens::MainScreen* screen = open();
    screens::MainViewsMount* views = screen->views();
    ASSERT_TRUE(views);
    screens::MainFrame* frame = screen->frame();
    EXPECT_EQ(frame->viewSlot()->content(), views->area());
    EXPECT_EQ(frame->historyPaneSlot()->content(), views->paneColumn());
    EXPECT_EQ(frame->viewToggleSlot()->content(), views->toggle());
    EXPECT_EQ(frame->historyButtonSlot()->content(), views->paneButton());
    EXPECT_EQ(frame->miniButtonSlot()->content(), views->miniButton());
    EXPECT_EQ(frame->stripSlot()->content(), views->strip());

    // The stored view arrives with the device options.
    ASSERT_TRUE(waitUntil([&] { return views->modes().mainView() == MainView::cards; }));
    EXPECT_EQ(views->area()->pager()->currentPage(), 4);

    QTest::mousePress(views->toggle()->segment(MainView::list), Qt::LeftButton);
    EXPECT_EQ(screen->state().mainView(), MainView::list);
    EXPECT_EQ(views->area()->pager()->currentPage(), 2);
    EXPECT_TRUE(views->toggle()->segment(MainView::list)->isChecked());
    EXPECT_FALSE(views->compactPanel()->isVisible()) << "the full window";

    // The cards view holds the full room-state band.
    QTest::mousePress(views->toggle()->segment(MainView::cards), Qt::LeftButton);
    QWidget* cards = views->area()->pager()->page(4)->content();
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->objectName(), "cards-main");
    EXPECT_TRUE(cards->findChild<screens::RoomBand*>());

    // A picker the history view closes is closed in the screen's state too.
    screen->rooms()->actions().pickRoom(QStringLiteral("Room 1"));
    EXPECT_EQ(views->modes().pickedRoom(), QStringLiteral("Room 1"));
    EXPECT_FALSE(views->area()->hostedPicker()->isHidden());
    EXPECT_TRUE(views->area()->pager()->isHidden()) << "the views wait offstage";
    QTest::mousePress(views->toggle()->segment(MainView::history), Qt::LeftButton);
    EXPECT_FALSE(screen->rooms()->actions().pickedRoom()) << "the rooms part closed its picker";
    EXPECT_FALSE(screen->rooms()->actions().pickedRoom());
    EXPECT_TRUE(views->area()->hostedPicker()->isHidden());
    EXPECT_FALSE(views->strip()->isVisible()) << "no strip beside the history view";
}

TEST_F(MainViewsMountTest, MiniWindowShowsTheCompactPanelAndAnEmergencyBringsBackTheFullWindow) {
    corvane::testing::WindowHarness window;
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.window = &window.service; });
    screens::MainViewsMount* views = made->views();
    QTest::mouseClick(views->miniButton(), Qt::LeftButton);
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::mini); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(views->compactPanel()->isVisible());
    EXPECT_TRUE(QCoro::waitFor(services::AlertStore(prefs).miniWindow()));

    // An emergency page arrives while the panel shows.
    models::SignalFields fields;
    fields.messageName = QStringLiteral("NotifySignalBroadcasted");
    fields.signalId = QStringLiteral("sos-1");
    fields.message = QStringLiteral("EMERGENCY");
    fields.channels = {made->pageService().session().emergencyChannelId.value_or(QStringLiteral("emergency"))};
    const models::NotifySignalBroadcasted sos(fields, fields.signalId);
    emit made->shell().incomingPage(sos);
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::normal); }));
    EXPECT_TRUE(std::holds_alternative<screens::EmergencyReturningToPanel>(views->desktop().intent()));
    EXPECT_FALSE(views->compactPanel()->isVisible()) << "the takeover wins";

    // Its acknowledgement comes back: the panel again, the saved choice unchanged.
    ASSERT_TRUE(made->incoming()->controller().incoming()) << "the takeover shows it";
    models::SignalFields ackFields;
    ackFields.messageName = QStringLiteral("NotifySignalAcknowledged");
    ackFields.signalId = fields.signalId;
    emit made->shell().incomingAck(models::NotifySignalAcknowledged(ackFields, QStringLiteral("Desk 2")));
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::mini); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(views->compactPanel()->isVisible());
    EXPECT_FALSE(made->incoming()->controller().incoming());
    EXPECT_TRUE(QCoro::waitFor(services::AlertStore(prefs).miniWindow()));

    // "Full app" from the panel.
    views->compactPanel()->findChild<QToolButton*>("compact-full")->click();
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::normal); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(views->compactPanel()->isVisible());
    navigator->setRoot(new QWidget);
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    // The screen put the window back without waiting; the queue serves this after it,
    // so the fake window outlives that change.
    EXPECT_TRUE(QCoro::waitFor(window.service.setWindowMode(WindowMode::normal)));
}

}  // namespace

namespace {

TEST_F(MainViewsMountTest, APageIsAnsweredFromTheCompactPanel) {
    corvane::testing::WindowHarness window;
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.window = &window.service; });
    screens::MainViewsMount* views = made->views();
    ASSERT_TRUE(QCoro::waitFor(views->desktop().chooseDesktopMode(WindowMode::mini)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(views->compactPanel()->isVisible());

    const QStringList selected = made->pageService().session().selectedChannels();
    ASSERT_FALSE(selected.isEmpty());
    models::SignalFields fields;
    fields.messageName = QStringLiteral("NotifySignalBroadcasted");
    fields.signalId = QStringLiteral("front-1");
    fields.message = QStringLiteral("Room 2 help");
    fields.channels = {selected.first()};
    fields.originDeviceId = QStringLiteral("another-device");
    made->signalStore().seed(
        {models::SeededSignal(models::NotifySignalBroadcasted(fields, fields.signalId), false, {})});
    QCoreApplication::processEvents();
    auto* ack = views->compactPanel()->findChild<QToolButton*>("compact-ack-front-1");
    ASSERT_TRUE(ack) << "the waiting page has its row";
    EXPECT_EQ(ack->toolTip(), "Acknowledge");
    ack->click();
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            if (r.messageName() == u"AcknowledgeSignal") return true;
        return false;
    }));
    navigator->setRoot(new QWidget);
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_TRUE(QCoro::waitFor(window.service.setWindowMode(WindowMode::normal)));
}

}  // namespace
