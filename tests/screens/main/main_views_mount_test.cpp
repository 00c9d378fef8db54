// The view parts as a constructed main screen mounts them: in their slots,
// following the toggle and the stored options, and the compact panel over the
// screen while the mini window shows, giving way to an emergency.

#include "screens/main/main_views_mount.h"
#include "models/signals/seeded_signal.h"
#include "screens/history_board/board_screen.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/desktop/compact_panel_host.h"
#include "screens/main/desktop/desktop_intents.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/room_band.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "screens/main/views/history_pane.h"
#include "screens/main/views/mini_button.h"
#include "screens/main/views/mode_toggle.h"
#include "screens/main/views/view_area.h"
#include "screens/main/views/view_mode_rules.h"
#include "screens/main/views/view_modes.h"
#include "screens/main/views/view_pager.h"
#include "services/delivery/signal_store.h"
#include "services/device/alert_store.h"
#include "services/device/channel_choice_store.h"
#include "services/device/device_store.h"
#include "services/device/main_screen_store.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_acks.h"
#include "services/incoming/incoming_alerts.h"
#include "services/page/page_service.h"
#include "services/rooms/room_state_recorder.h"
#include "services/stores/device_choice_stores.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"
#include "support/main_screen_fixture.h"
#include "support/page_samples.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "support/window_harness.h"
#include "ui/bottom_sheet.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "ui/themed_button.h"
#include "widgets/alerts/banner_compose_field.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/recent_signals_strip.h"
#include "widgets/room_list/group_header.h"
#include "widgets/room_list/room_list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoroTask>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using namespace corvane;
using corvane::models::MainView;
using corvane::services::WindowMode;

namespace {

using MainViewsMountTest = corvane::testing::MainScreenFixture;

// The screen is opened once and driven through its toggle, with the result read from three places
// that have to agree: the modes, the pager's current page and the widgets' own visibility. The
// steps build on each other: the picker is opened while the cards view shows, and the switch to
// history is what closes it.
TEST_F(MainViewsMountTest, ThePartsSitInTheirSlotsAndFollowTheToggleAndTheStoredView) {
    // Both options are written and awaited before open(), so the screen finds them stored when it
    // reads the device options. The view is then still polled for, because those options arrive
    // after the screen is built.
    ASSERT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(prefs).setSimpleMode(false)));
    ASSERT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(prefs).setMainView(MainView::cards)));
    screens::MainScreen* screen = open();
    screens::MainViewsMount* views = screen->views();
    ASSERT_TRUE(views);
    screens::MainFrame* frame = screen->frame();
    // Each slot is compared by pointer with the part the mount hands out, so a second copy of a
    // part sitting in the right slot would fail here too.
    EXPECT_EQ(frame->viewSlot()->content(), views->area());
    EXPECT_EQ(frame->historyPaneSlot()->content(), views->paneColumn());
    EXPECT_EQ(frame->viewToggleSlot()->content(), views->toggle());
    EXPECT_EQ(frame->historyButtonSlot()->content(), views->paneButton());
    EXPECT_EQ(frame->miniButtonSlot()->content(), views->miniButton());
    EXPECT_EQ(frame->stripSlot()->content(), views->strip());

    // The stored view arrives with the device options.
    ASSERT_TRUE(waitUntil([&] { return views->modes().mainView() == MainView::cards; }));
    // The pager is addressed by page number: cards is page 4 and list is page 2. Reordering the
    // pages breaks these literals, whereas the floor plan test looks its pages up through
    // viewIndex.
    EXPECT_EQ(views->area()->pager()->currentPage(), 4);

    // A press without a release is enough to switch, and the expectations follow with no wait. The
    // segment has to act on the press itself, and the state, the pager and the checked segment
    // have to change within that same call.
    QTest::mousePress(views->toggle()->segment(MainView::list), Qt::LeftButton);
    EXPECT_EQ(screen->state().mainView(), MainView::list);
    EXPECT_EQ(views->area()->pager()->currentPage(), 2);
    EXPECT_TRUE(views->toggle()->segment(MainView::list)->isChecked());
    EXPECT_FALSE(views->compactPanel()->isVisible()) << "the full window";

    // The cards view holds the full room-state band.
    QTest::mousePress(views->toggle()->segment(MainView::cards), Qt::LeftButton);
    // The content of page 4 is fetched after the switch, and the object name confirms that this
    // page is the cards view before its band is looked for.
    QWidget* cards = views->area()->pager()->page(4)->content();
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->objectName(), "cards-main");
    EXPECT_TRUE(cards->findChild<screens::RoomBand*>());

    // A picker the history view closes is closed in the screen's state too.
    screen->rooms()->actions().pickRoom(QStringLiteral("Room 1"));
    // The pick was made through the rooms part but is read back from the modes, which shows that
    // the two hold the same picked room.
    EXPECT_EQ(views->modes().pickedRoom(), QStringLiteral("Room 1"));
    // isHidden() asks about the widget's own hidden flag, while isVisible() also depends on each
    // parent being shown. It lets the picker and the pager be told apart here whatever the state
    // of the window around them.
    EXPECT_FALSE(views->area()->hostedPicker()->isHidden());
    EXPECT_TRUE(views->area()->pager()->isHidden()) << "the views wait offstage";
    QTest::mousePress(views->toggle()->segment(MainView::history), Qt::LeftButton);
    EXPECT_FALSE(screen->rooms()->actions().pickedRoom()) << "the rooms part closed its picker";
    EXPECT_FALSE(screen->rooms()->actions().pickedRoom());
    EXPECT_TRUE(views->area()->hostedPicker()->isHidden());
    EXPECT_FALSE(views->strip()->isVisible()) << "no strip beside the history view";
}

// The toggle's Floor plan and List segments bring up views that work through the
// screen: the plan shows the account's plan and the office's rooms, and its next
// number checks a patient in; the list shows that patient and sets a room's state.
TEST_F(MainViewsMountTest, TheToggleBringsUpAWorkingFloorPlanAndRoomList) {
    ASSERT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(prefs).setSimpleMode(false)));
    screens::MainScreen* screen = open();
    screens::MainViewsMount* views = screen->views();
    services::RoomStateRecorder& recorder = screen->roomStateRecorder();
    // Builds one layout set from plain strings. Each item takes the list's size before it is
    // appended as its number, so {"Op 1", "Op 2"} gives 0 and 1 and keeps the order in which the
    // values were written.
    const auto set = [](const QString& title, const QStringList& values) {
        QList<models::LayoutItem> items;
        for (const QString& v : values) items << models::LayoutItem(v, int(items.size()), QStringLiteral("none"), {});
        return models::LayoutItemSet(title, 1, QStringLiteral("white"), QStringLiteral("black"), {}, items);
    };
    // The room names in the "Where" set are spelled exactly like the elements of the plan saved
    // below. Names are what the test matches across the recorder, the plan and the list headers,
    // so a renamed room has to change in each of these places.
    ASSERT_TRUE(corvane::testing::awaitTask(screen->pageService().layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), QString::fromLatin1(corvane::backend::testing::TestOffice::layoutA),
        {set("Who", {"Dr. Lee"}), set("What", {"Come please"}), set("Where", {"Op 1", "Op 2"})})));
    // Two rooms of 288 by 192 side by side: the first spans 0 to 288 and the second starts at 320,
    // which leaves a gap of 32 and no overlap.
    const models::FloorPlan plan({models::FloorElement("Op 1", models::FloorElementKind::room, 0, 0, 288, 192),
                                  models::FloorElement("Op 2", models::FloorElementKind::room, 320, 0, 288, 192)},
                                 true);
    ASSERT_TRUE(corvane::testing::awaitTask(
        screen->pageService().settingsLayouts().saveFloorPlan(corvane::testing::testPass(), plan)));
    // The refresh makes the recorder read the layout sets saved above. Its own result is not
    // checked; the wait that follows is the real condition, and it also fixes the order of the
    // rooms.
    corvane::testing::awaitTask(recorder.refresh());
    ASSERT_TRUE(waitUntil([&] { return recorder.rooms() == QStringList{"Op 1", "Op 2"}; }));

    // The plan: the account's plan, read on switching, with the office's rooms.
    ASSERT_TRUE(waitUntil([&] { return !views->modes().simpleMode() && views->toggle()->isVisible(); }));
    QTest::mousePress(views->toggle()->segment(MainView::plan), Qt::LeftButton);
    ASSERT_EQ(views->modes().mainView(), MainView::plan);
    auto* planView = qobject_cast<widgets::FloorPlanView*>(
        views->area()->pager()->page(screens::viewIndex(MainView::plan))->content());
    // A failed qobject_cast gives null, so this stops the test if the page holds some other kind
    // of widget, before its data is read.
    ASSERT_TRUE(planView);
    // Switching shows the view at once, while the plan itself is read afterwards. Waiting for "Op
    // 2" by name proves that the saved plan has arrived and not just an empty view.
    ASSERT_TRUE(waitUntil([&] { return planView->data().plan.byName("Op 2").has_value(); }));
    EXPECT_TRUE(planView->isVisible());
    EXPECT_EQ(planView->data().roomNames, (QStringList{"Op 1", "Op 2"}));
    widgets::CorvButton* next = nullptr;
    // The toolbar may hold more than one button with this name, so the search keeps one that would
    // be visible within the plan view. isVisibleTo() leaves the state of the window above the plan
    // out of the answer.
    for (auto* b : planView->toolbarSlot()->findChildren<widgets::CorvButton*>("floor-next-number"))
        if (b->isVisibleTo(planView)) next = b;
    ASSERT_TRUE(next);
    // The number on the button is the one the next patient gets: with nobody checked in it reads
    // 1, and the click below creates the patient "p1".
    EXPECT_EQ(next->label(), "Next number: 1");
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    // The check-in is followed in two steps: first the recorder has to hold the patient, then the
    // plan view's data. If the second wait fails and the first does not, the fault lies between
    // recorder and view.
    ASSERT_TRUE(waitUntil([&] { return recorder.presence().contains(QStringLiteral("p1")); }));
    ASSERT_TRUE(waitUntil([&] { return planView->data().people.contains(QStringLiteral("p1")); }));

    // The list: the same patient, and a room's state set through its chips.
    QTest::mousePress(views->toggle()->segment(MainView::list), Qt::LeftButton);
    auto* listView = qobject_cast<widgets::RoomListView*>(
        views->area()->pager()->page(screens::viewIndex(MainView::list))->content());
    ASSERT_TRUE(listView);
    // The row for "p1" was never added to the list by the test. It has to come from the same
    // presence that the plan's button changed, which is what ties the two views together.
    ASSERT_TRUE(waitUntil([&] { return listView->isVisible() && listView->rowOf(QStringLiteral("p1")); }));
    ASSERT_TRUE(listView->headerOf(QStringLiteral("Op 2")));
    // The state button is looked up inside the header of "Op 1", because the same object name can
    // occur under other room headers as well.
    auto* stateButton = listView->headerOf(QStringLiteral("Op 1"))->findChild<widgets::CorvButton*>("group-state");
    ASSERT_TRUE(stateButton);
    QTest::mouseClick(stateButton, Qt::LeftButton, {}, stateButton->rect().center());
    // Clicking the state button opens a row of chips. The loops pass over chip rows that are not
    // showing, and the test on chip keeps the first visible one found instead of the last.
    widgets::CorvButton* chip = nullptr;
    for (QWidget* row : listView->findChildren<QWidget*>("room-list-chips-state"))
        if (row->isVisibleTo(listView))
            for (auto* b : row->findChildren<widgets::CorvButton*>())
                if (!chip && b->isVisibleTo(listView)) chip = b;
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    // Which state was chosen does not matter here; the check is that some state is now recorded
    // for "Op 1". The chips can therefore be reordered without touching this test.
    ASSERT_TRUE(waitUntil([&] { return recorder.roomStates().contains(QStringLiteral("Op 1")); }));
}

// Follows one window through mini, normal, mini and normal again. The saved choice is read twice,
// since an emergency may change the window for a while but must not change what the user chose.
TEST_F(MainViewsMountTest, MiniWindowShowsTheCompactPanelAndAnEmergencyBringsBackTheFullWindow) {
    // The screen keeps a pointer to this harness's service through its deps. The harness is a
    // local, so it is destroyed before the fixture is torn down; that is why the test ends by
    // removing the screen and waiting until it is gone.
    corvane::testing::WindowHarness window;
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.window = &window.service; });
    screens::MainViewsMount* views = made->views();
    QTest::mouseClick(views->miniButton(), Qt::LeftButton);
    // The window state is awaited as settled in a mode, not merely asked for it. The panel is
    // polled separately, because it may appear after the window has changed.
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::mini); }));
    EXPECT_TRUE(waitUntil([&] { return views->compactPanel()->isVisible(); }));
    EXPECT_TRUE(corvane::testing::awaitTask(services::AlertStore(prefs).miniWindow()));

    // An emergency page arrives while the panel shows.
    models::SignalFields fields;
    fields.messageName = QStringLiteral("NotifySignalBroadcasted");
    fields.signalId = QStringLiteral("sos-1");
    fields.message = QStringLiteral("EMERGENCY");
    // The signal is addressed to the session's own emergency channel, with a fixed name used if
    // the session has none. The channel is what marks the page as an emergency for the parts that
    // listen.
    fields.channels = {made->pageService().session().emergencyChannelId.value_or(QStringLiteral("emergency"))};
    const models::NotifySignalBroadcasted sos(fields, fields.signalId);
    made->pageService().coordinator().deliverSignal(sos);
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::normal); }));
    // The intent keeps the reason for the full window: it is there for the emergency and goes back
    // to the panel afterwards. A plain switch to normal would lose that, and the return below
    // could not happen.
    EXPECT_TRUE(std::holds_alternative<screens::EmergencyReturningToPanel>(views->desktop().intent()));
    EXPECT_FALSE(views->compactPanel()->isVisible()) << "the takeover wins";

    // Its acknowledgement comes back: the panel again, the saved choice unchanged.
    ASSERT_TRUE(made->incoming()->desk().incoming()) << "the takeover shows it";
    models::SignalFields ackFields;
    ackFields.messageName = QStringLiteral("NotifySignalAcknowledged");
    ackFields.signalId = fields.signalId;
    // The acknowledgement is tied to the emergency by its signal id alone; the second argument
    // names who answered. With another id the takeover would have nothing to match and the window
    // would stay full.
    made->pageService().coordinator().deliverAck(models::NotifySignalAcknowledged(ackFields, QStringLiteral("Desk 2")));
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::mini); }));
    EXPECT_TRUE(waitUntil([&] { return views->compactPanel()->isVisible(); }));
    EXPECT_FALSE(made->incoming()->desk().incoming());
    EXPECT_TRUE(corvane::testing::awaitTask(services::AlertStore(prefs).miniWindow()));

    // "Full app" from the panel.
    views->compactPanel()->findChild<QToolButton*>("compact-full")->click();
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::normal); }));
    EXPECT_TRUE(waitUntil([&] { return !views->compactPanel()->isVisible(); }));
    // Replacing the navigator's root takes the main screen away. The wait on the fixture's pointer
    // matters because the screen is not gone when setRoot returns, and it still uses the harness
    // until then.
    navigator->setRoot(new QWidget);
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    // The screen put the window back without waiting; the queue serves this after it,
    // so the fake window outlives that change.
    EXPECT_TRUE(corvane::testing::awaitTask(window.service.setWindowMode(WindowMode::normal)));
}

}  // namespace

namespace {

// Answers a waiting page without leaving the mini window, from the row in the panel through to the
// command the backend receives.
TEST_F(MainViewsMountTest, APageIsAnsweredFromTheCompactPanel) {
    corvane::testing::WindowHarness window;
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.window = &window.service; });
    screens::MainViewsMount* views = made->views();
    // The mode is chosen through the desktop part directly and awaited, so this test does not
    // depend on the mini button, which has its own test above.
    ASSERT_TRUE(corvane::testing::awaitTask(views->desktop().chooseDesktopMode(WindowMode::mini)));
    ASSERT_TRUE(waitUntil([&] { return views->compactPanel()->isVisible(); }));

    // The page goes to a channel the session has selected. An empty selection would leave first()
    // without an element, so that is ruled out before it is used.
    const QStringList selected = made->pageService().session().selectedChannels();
    ASSERT_FALSE(selected.isEmpty());
    models::SignalFields fields;
    fields.messageName = QStringLiteral("NotifySignalBroadcasted");
    fields.signalId = QStringLiteral("front-1");
    fields.message = QStringLiteral("Room 2 help");
    fields.channels = {selected.first()};
    fields.originDeviceId = QStringLiteral("another-device");
    // The page is put straight into the signal store instead of being delivered as a new arrival.
    // The panel's row has to come from what the store holds.
    made->signalStore().seed(
        {models::SeededSignal(models::NotifySignalBroadcasted(fields, fields.signalId), false, {})});
    // The button's name ends in the signal id, here "compact-ack-" followed by "front-1". The
    // assignment inside the wait is deliberate: it retries the search and leaves the button that
    // was found in ack for the click.
    QToolButton* ack = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (ack = views->compactPanel()->findChild<QToolButton*>("compact-ack-front-1"));
    })) << "the waiting page has its row";
    EXPECT_EQ(ack->toolTip(), "Acknowledge");
    ack->click();
    // The command goes out some time after the click, so the backend's requests are searched again
    // on each poll until one is an acknowledgement.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            if (r.messageName() == u"AcknowledgeSignal") return true;
        return false;
    }));
    navigator->setRoot(new QWidget);
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_TRUE(corvane::testing::awaitTask(window.service.setWindowMode(WindowMode::normal)));
}

}  // namespace

namespace {

using MainEmergencyTest = corvane::testing::MainScreenFixture;
using corvane::testing::pageFromElsewhere;

// Counts over the backend's whole request log, so the result is a running total and not the number
// since the last call. A test that acknowledges once in each of two rounds sees 1 and then 2.
int acknowledgementsPosted(const backend::LocalBackend& backend) {
    int n = 0;
    for (const auto& r : backend.requestsTo(QStringLiteral("/command")))
        if (r.messageName() == u"AcknowledgeSignal") ++n;
    return n;
}

// The cast is to a reference, so a screen built with another kind of player throws std::bad_cast
// here instead of giving a null pointer that fails later.
corvane::testing::FakeAlertPlayer& playerOf(screens::MainScreen* screen) {
    return dynamic_cast<corvane::testing::FakeAlertPlayer&>(screen->audioPlayer());
}

// An emergency channel this computer learnt earlier, not the session's current one,
// is an emergency to every part: the takeover, the alarm and the desktop window.
TEST_F(MainEmergencyTest, AKnownEmergencyChannelLeavesTheMiniWindowForTheTakeover) {
    const QString former = QStringLiteral("former-emergency");
    // The id is stored before the screen opens, so that the desk can load it as one learnt
    // earlier. The check after opening makes sure it differs from the session's channel; if they
    // were equal, the test would pass without using the stored list.
    ASSERT_TRUE(services::KnownEmergencyIdsStore(prefs).add(former));
    corvane::testing::WindowHarness window;
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.window = &window.service; });
    ASSERT_NE(made->pageService().session().emergencyChannelId.value_or(QString()), former);
    screens::MainViewsMount* views = made->views();
    const services::ArrivalsDesk& controller = made->incoming()->desk();
    // The stored ids are loaded after the screen is built. A signal delivered before they are
    // there would be judged without them and could pass as an ordinary page.
    ASSERT_TRUE(waitUntil([&] { return controller.knownEmergencyIds().contains(former); }));
    ASSERT_TRUE(corvane::testing::awaitTask(views->desktop().chooseDesktopMode(WindowMode::mini)));
    ASSERT_TRUE(waitUntil([&] { return views->compactPanel()->isVisible(); }));

    made->pageService().coordinator().deliverSignal(
        pageFromElsewhere(QStringLiteral("sos-2"), former, QStringLiteral("EMERGENCY")));
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::normal); }));
    // Lets pending work run out before the state is read, so the checks describe where the screen
    // comes to rest and not a moment on the way.
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_TRUE(controller.takeoverShowing());
    EXPECT_TRUE(std::holds_alternative<screens::EmergencyReturningToPanel>(views->desktop().intent()));
    EXPECT_FALSE(views->compactPanel()->isVisible()) << "the takeover wins";
    EXPECT_TRUE(waitUntil([&] { return playerOf(made).looping; }));
    // Answered elsewhere: the screen may go (no route leaves an unanswered emergency).
    models::SignalFields ackFields;
    ackFields.messageName = QStringLiteral("NotifySignalAcknowledged");
    ackFields.signalId = QStringLiteral("sos-2");
    made->pageService().coordinator().deliverAck(models::NotifySignalAcknowledged(ackFields, QStringLiteral("Desk 2")));
    // The takeover has to be down before the root is replaced, because leaving is refused while
    // the emergency is unanswered.
    ASSERT_TRUE(waitUntil([&] { return !controller.takeoverShowing(); }));
    navigator->setRoot(new QWidget);
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_TRUE(corvane::testing::awaitTask(window.service.setWindowMode(WindowMode::normal)));
}

// An ordinary page during an emergency (here on a muted channel) waits behind it: the
// alarm and the emergency's hold on the window last until the emergency's acknowledgement
// from another computer, which stops the alarm, returns to the panel and shows the page.
TEST_F(MainEmergencyTest, AnEmergencyAcknowledgedElsewhereStopsTheAlarmAndReturnsToThePanel) {
    corvane::testing::WindowHarness window;
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.window = &window.service; });
    screens::MainViewsMount* views = made->views();
    const QStringList selected = made->pageService().session().selectedChannels();
    const QString emergency = made->pageService().session().emergencyChannelId.value_or(QString());
    // Picks a selected channel other than the emergency one. The loop does not stop at the first
    // match, so the last one wins: from a, emergency, b it takes b. If the emergency channel were
    // the sole selection, quiet would stay empty and the test stops.
    QString quiet;
    for (const QString& id : selected)
        if (id != emergency) quiet = id;
    ASSERT_FALSE(quiet.isEmpty());
    ASSERT_TRUE(corvane::testing::awaitTask(services::ChannelChoiceStore(prefs).setChannelMuted(quiet, true)));
    ASSERT_TRUE(corvane::testing::awaitTask(views->desktop().chooseDesktopMode(WindowMode::mini)));
    corvane::testing::FakeAlertPlayer& player = playerOf(made);

    made->pageService().coordinator().deliverSignal(
        pageFromElsewhere(QStringLiteral("sos-3"), emergency, QStringLiteral("EMERGENCY")));
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::normal); }));
    ASSERT_TRUE(waitUntil([&] { return player.playing; }));
    ASSERT_TRUE(player.looping);

    made->pageService().coordinator().deliverSignal(
        pageFromElsewhere(QStringLiteral("quiet-1"), quiet, QStringLiteral("Room 2")));
    // The next checks say that something does not change, which would hold trivially right after
    // delivery. Settling first gives the ordinary page its chance to disturb the alarm.
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_TRUE(player.playing) << "an ordinary page does not end the emergency";
    EXPECT_TRUE(made->incoming()->desk().takeoverShowing());

    models::SignalFields ackFields;
    ackFields.messageName = QStringLiteral("NotifySignalAcknowledged");
    ackFields.signalId = QStringLiteral("sos-3");
    made->pageService().coordinator().deliverAck(models::NotifySignalAcknowledged(ackFields, QStringLiteral("Desk 2")));
    ASSERT_TRUE(waitUntil([&] { return !player.playing; })) << "the alarm stopped with its emergency";
    EXPECT_FALSE(made->incoming()->desk().takeoverShowing());
    // The window returns to mini although a page is still waiting, since that page is not an
    // emergency and has no hold on the window.
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::mini); }));
    EXPECT_TRUE(std::holds_alternative<screens::PanelDesktop>(views->desktop().intent()));
    ASSERT_TRUE(made->incoming()->desk().incoming());
    // The page that waited is now the desk's incoming one. It was neither dropped when it arrived
    // during the emergency nor removed by the acknowledgement, which named "sos-3".
    EXPECT_EQ(made->incoming()->desk().incoming()->signalId(), u"quiet-1");
    navigator->setRoot(new QWidget);
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_TRUE(corvane::testing::awaitTask(window.service.setWindowMode(WindowMode::normal)));
}

// Dismissing an emergency (or its acknowledgement anywhere) silences it too.
TEST_F(MainEmergencyTest, AnEmergencyLeavingTheScreenAnyWayStopsItsAlarm) {
    screens::MainScreen* made = open();
    const QString emergency = made->pageService().session().emergencyChannelId.value_or(QString());
    corvane::testing::FakeAlertPlayer& player = playerOf(made);
    services::ArrivalsDesk& controller = made->incoming()->desk();
    made->pageService().coordinator().deliverSignal(
        pageFromElsewhere(QStringLiteral("sos-4"), emergency, QStringLiteral("EMERGENCY")));
    ASSERT_TRUE(waitUntil([&] { return player.playing; }));
    controller.dismissIncoming();
    // Checked without a wait: dismissing has to stop the alarm within the call. The
    // acknowledgement further down is given time instead.
    EXPECT_FALSE(player.playing);

    // A second emergency with a fresh id on the same screen shows that stopping the first alarm
    // does not keep a later one from sounding.
    made->pageService().coordinator().deliverSignal(
        pageFromElsewhere(QStringLiteral("sos-5"), emergency, QStringLiteral("EMERGENCY")));
    ASSERT_TRUE(waitUntil([&] { return player.playing; }));
    models::SignalFields ackFields;
    ackFields.messageName = QStringLiteral("NotifySignalAcknowledged");
    ackFields.signalId = QStringLiteral("sos-5");
    made->pageService().coordinator().deliverAck(models::NotifySignalAcknowledged(ackFields, QStringLiteral("Desk 2")));
    ASSERT_TRUE(waitUntil([&] { return !player.playing; }));
    EXPECT_FALSE(controller.incoming());
}

// An emergency that came while the mini window showed, taken down on this computer
// (its Acknowledge, or dismissed as the board's clear and a typed answer do): the
// alarm stops, the window goes back to the panel, and nothing of it stays behind.
TEST_F(MainEmergencyTest, AnEmergencyTakenDownFromTheMiniWindowLeavesNothingBehind) {
    struct Row {
        const char* name;
        bool acknowledge;
    };
    const Row rows[] = {{"acknowledged on the takeover", true}, {"dismissed", false}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each round has its own harness and its own screen. The harness is destroyed at the end
        // of the loop body, so the clean-up at the bottom has to run in every round and not just
        // after the last.
        corvane::testing::WindowHarness window;
        screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.window = &window.service; });
        screens::MainViewsMount* views = made->views();
        services::ArrivalsDesk& controller = made->incoming()->desk();
        corvane::testing::FakeAlertPlayer& player = playerOf(made);
        QTest::mouseClick(views->miniButton(), Qt::LeftButton);
        ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::mini); }));
        ASSERT_TRUE(waitUntil([&] { return views->compactPanel()->isVisible(); }));

        // The counter gives each round its own signal id, "sos-taken-1" and then "sos-taken-2", so
        // nothing kept under the first id can affect the second round.
        const QString id = QStringLiteral("sos-taken-%1").arg(++n);
        const QString emergency = made->pageService().session().emergencyChannelId.value_or(QString());
        made->pageService().coordinator().deliverSignal(pageFromElsewhere(id, emergency, QStringLiteral("EMERGENCY")));
        ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::normal); }));
        ASSERT_TRUE(waitUntil([&] { return player.playing; }));
        ASSERT_TRUE(made->incoming()->takeoverView()->isVisible());
        // The intent is compared as a whole value, so it has to be the returning kind and also
        // carry this emergency's id.
        ASSERT_EQ(views->desktop().intent(), screens::DesktopIntent(screens::EmergencyReturningToPanel{id}));
        ASSERT_FALSE(views->compactPanel()->isVisible()) << "the takeover wins";

        if (row.acknowledge) {
            QPushButton* ack = made->incoming()->takeoverView()->takeover()->acknowledgeButton();
            ASSERT_TRUE(ack->isEnabled());
            QTest::mouseClick(ack, Qt::LeftButton);
            // Just one of the two rounds posts an acknowledgement, so the running total can be
            // compared with 1. A further acknowledging row would need a count that grows with it.
            const auto posted = [&] { return acknowledgementsPosted(*backend); };
            ASSERT_TRUE(waitUntil([&] { return posted() == 1; }));
            // The echo from the hub.
            models::SignalFields ackFields;
            ackFields.messageName = QStringLiteral("NotifySignalAcknowledged");
            ackFields.signalId = id;
            made->pageService().coordinator().deliverAck(
                models::NotifySignalAcknowledged(ackFields, QStringLiteral("Front PC")));
            // After the click the desk keeps a state for this acknowledgement, and the echo is
            // what clears it. Settling afterwards leaves time for a second post to show up, so the
            // count of one means something.
            ASSERT_TRUE(waitUntil([&] { return controller.acks().stateOf(id) == std::nullopt; }));
            ASSERT_TRUE(corvane::testing::settle());
            EXPECT_EQ(posted(), 1) << "acknowledged once";
        } else {
            controller.dismissIncoming();
        }
        EXPECT_FALSE(player.playing) << "the alarm stopped";
        EXPECT_FALSE(controller.incoming());
        EXPECT_FALSE(made->incoming()->takeoverView()->isVisible());
        // The frame is disabled while the takeover shows. Taking the takeover down must also
        // enable it again, or the screen would look normal and ignore input.
        EXPECT_TRUE(made->frame()->isEnabled()) << "the screen takes input again";
        ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::mini); }));
        ASSERT_TRUE(waitUntil([&] { return views->compactPanel()->isVisible(); }));
        EXPECT_TRUE(std::holds_alternative<screens::PanelDesktop>(views->desktop().intent()));
        EXPECT_FALSE(views->desktop().panelNote());
        EXPECT_TRUE(corvane::testing::awaitTask(services::AlertStore(prefs).miniWindow()))
            << "the saved choice stays mini";
        // Nothing left to run for it: no countdown, no repeat, no bar over the panel.
        EXPECT_DOUBLE_EQ(controller.dismissProgress(), 0.0);
        EXPECT_EQ(controller.alerts().alertRepeatsLeft(), 0);
        EXPECT_FALSE(messenger->isShowing());
        EXPECT_FALSE(controller.acks().isBlocked(id));

        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
        EXPECT_TRUE(corvane::testing::awaitTask(window.service.setWindowMode(WindowMode::normal)));
    }
}

// The history board's response sheet lies over the whole window; an emergency that arrives
// while it is open closes it, so the takeover and its Acknowledge take a real click. The
// board is the history view, or in the simple mode a screen of its own above the main one.
TEST_F(MainEmergencyTest, AnEmergencyClosesTheHistoryBoardsSheetAndItsAcknowledgeTakesARealClick) {
    // Both rounds start from the same stored view, history, and differ in simple mode alone. The
    // options are written again in each round because the store is shared between them.
    const struct {
        const char* name;
        bool simple;
    } rows[] = {{"history view", false}, {"board screen above the main screen", true}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(prefs).setSimpleMode(row.simple)));
        ASSERT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(prefs).setMainView(MainView::history)));
        screens::MainScreen* made = open();
        screens::ViewModes& modes = made->views()->modes();
        ASSERT_TRUE(waitUntil([&] { return modes.simpleMode() == row.simple; }));
        if (row.simple) modes.openBoard();
        screens::BoardScreen* board = nullptr;
        // The board lives in a different place in each round: as the navigator's current screen in
        // simple mode, inside the view area otherwise. The wait also asks for loaded columns,
        // since first() is taken from them, and for a finished animation, so the sheet opens over
        // a board at rest.
        ASSERT_TRUE(waitUntil([&] {
            board = row.simple ? qobject_cast<screens::BoardScreen*>(navigator->current())
                               : made->views()->area()->findChild<screens::BoardScreen*>();
            return board && board->isVisible() && !board->columns().isEmpty() && !navigator->isAnimating();
        }));
        const models::ChannelItem channel = board->columns().first();
        board->openResponseSheet(
            pageFromElsewhere(QStringLiteral("p-1"), channel.channelId(), QStringLiteral("Room 2")), channel);
        // Closing the sheet may delete it. The QPointer turns null in that case, so the later
        // check can accept either a deleted sheet or a hidden one without touching freed memory.
        QPointer<ui::BottomSheet> sheet = window->findChild<ui::BottomSheet*>();
        ASSERT_TRUE(sheet && sheet->isVisible());

        const QString emergency = made->pageService().session().emergencyChannelId.value_or(QString());
        const QString id = QStringLiteral("sos-sheet-%1").arg(++n);
        made->pageService().coordinator().deliverSignal(pageFromElsewhere(id, emergency, QStringLiteral("EMERGENCY")));
        // In simple mode the board is above the main screen, so the takeover being visible is not
        // enough: the navigator has to be back on the main screen, with its animation over, before
        // a position in the window can be relied on.
        ASSERT_TRUE(waitUntil([&] {
            return made->incoming()->takeoverView()->isVisible() && navigator->current() == made &&
                   !navigator->isAnimating();
        }));
        EXPECT_TRUE(!sheet || !sheet->isVisible()) << "the sheet stays over the takeover";

        // A click where the user sees Acknowledge reaches it, whatever lies there.
        QPushButton* ack = made->incoming()->takeoverView()->takeover()->acknowledgeButton();
        ASSERT_TRUE(ack->isEnabled());
        // The button's centre is converted to the window's coordinates, the ones childAt() and the
        // click below use. A child of the button counts as a hit too, while a sheet or barrier
        // lying on top does not.
        const QPoint centre = ack->mapTo(window.get(), ack->rect().center());
        QWidget* hit = window->childAt(centre);
        EXPECT_TRUE(hit == ack || ack->isAncestorOf(hit)) << (hit ? hit->objectName().toStdString() : "nothing");
        // Through the window, which hands the click to whatever lies at that point.
        ASSERT_TRUE(window->windowHandle());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
        // The backend's log runs on through both rounds, so the expected total is the round's
        // number: 1 after the first and 2 after the second.
        ASSERT_TRUE(waitUntil([&] { return acknowledgementsPosted(*backend) == n; }));

        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    }
}

// Nothing under the takeover takes input: Enter typed while it shows sends nothing.
TEST_F(MainEmergencyTest, TheKeyboardDoesNotReachTheScreenUnderTheTakeover) {
    screens::MainScreen* made = open();
    // The board and its field may not be there right after open(), so both are awaited before the
    // field is kept in a pointer.
    ASSERT_TRUE(waitUntil([&] { return made->board() && made->board()->composeField()->isVisible(); }));
    widgets::BannerComposeField* compose = made->board()->composeField();
    // Qt gives keyboard focus to a widget in the active window, so the window is activated first.
    // Without a field that really had the focus, its loss later on would prove nothing.
    QApplication::setActiveWindow(window.get());
    compose->setFocus();
    compose->setText(QStringLiteral("Room 4"));
    ASSERT_TRUE(waitUntil([&] { return compose->hasFocus(); }));
    // The spy is connected before the emergency arrives, so a submission at any point from there
    // on is counted.
    QSignalSpy submitted(compose, &widgets::BannerComposeField::submitted);

    const QString emergency = made->pageService().session().emergencyChannelId.value_or(QString());
    made->pageService().coordinator().deliverSignal(
        pageFromElsewhere(QStringLiteral("sos-6"), emergency, QStringLiteral("EMERGENCY")));
    ASSERT_TRUE(waitUntil([&] { return made->incoming()->takeoverView()->isVisible(); }));
    EXPECT_FALSE(compose->hasFocus());
    EXPECT_FALSE(made->frame()->isEnabled());
    // The focus must have moved to a widget outside the frame, not merely been dropped. With no
    // focus widget there would be nothing to send the first Return to.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_FALSE(made->frame()->isAncestorOf(focus));
    // Return is sent twice: to the widget that has the focus, as a user's key would go, and
    // straight to the field. The second works past the focus and relies on the disabled frame,
    // whose children are disabled with it and ignore keys.
    QTest::keyClick(focus, Qt::Key_Return);
    QTest::keyClick(compose, Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 0);
    // The typed text is kept through the emergency, so the user can carry on with it afterwards.
    EXPECT_EQ(compose->text(), "Room 4");

    // Acknowledged, the screen is usable again.
    made->pageService().coordinator().deliverAck([] {
        models::SignalFields f;
        f.messageName = QStringLiteral("NotifySignalAcknowledged");
        f.signalId = QStringLiteral("sos-6");
        return models::NotifySignalAcknowledged(f, QStringLiteral("Desk 2"));
    }());
    ASSERT_TRUE(waitUntil([&] { return made->frame()->isEnabled(); }));
}

// The plan's and the list's inputs follow a change of the signed-in role.
TEST_F(MainEmergencyTest, ThePlanFollowsTheSignedInRole) {
    // Replaces the signed-in account with one of the given member and role. The screen is handed a
    // pointer to this same account object, so a later call reaches it while it is open.
    const auto signedIn = [&](const char* member, models::Role role) {
        account.set(models::AccountMe(QString::fromLatin1(backend::testing::TestOffice::accountA),
                                      QString::fromLatin1(member), QStringLiteral("Pat"), role));
    };
    signedIn(backend::testing::TestOffice::memberA, models::Role::member);
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.account = &account; });
    auto* plan = static_cast<widgets::FloorPlanView*>(made->views()->hosting().buildFloorPlanMain(nullptr));
    // The view is built with no parent, so nothing in Qt would delete it. The unique_ptr does, at
    // the end of the test and before the fixture's screen goes.
    std::unique_ptr<QWidget> owned(plan);
    EXPECT_FALSE(plan->data().canDesign);
    // Two signs of the role are read: the right to design, and whether a new-day handler is set at
    // all. A member has neither and an owner has both.
    EXPECT_FALSE(plan->data().onNewDay);
    signedIn(backend::testing::TestOffice::ownerA, models::Role::owner);
    // The same view is read again without being rebuilt and without a wait, so the change of
    // account has to update its data directly.
    EXPECT_TRUE(plan->data().canDesign);
    EXPECT_TRUE(plan->data().onNewDay);
    // Going back to member checks that the right is also taken away again, not just added when a
    // higher role signs in.
    signedIn(backend::testing::TestOffice::memberA, models::Role::member);
    EXPECT_FALSE(plan->data().canDesign);
}

}  // namespace
