// What the mounted views push through the navigator: the emergency screen from
// the views' and the compact panel's emergency buttons, and in simple mode the
// board screen for the history; a live undo bar keeps a sent reply's note away.

#include "screens/emergency/emergency_screen.h"
#include "screens/history_board/board_screen.h"
#include "screens/main/desktop/compact_panel_host.h"
#include "screens/main/desktop/desktop_intents.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "screens/main/views/view_area.h"
#include "screens/main/views/view_mode_rules.h"
#include "screens/main/views/view_modes.h"
#include "screens/main/views/view_pager.h"
#include "services/delivery/signal_fixtures.h"
#include "services/device/device_options_service.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/main_screen_fixture.h"
#include "support/wait_until.h"
#include "support/window_harness.h"
#include "ui/bottom_bars.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/floor/floor_view_inputs.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <QToolButton>

namespace corvane::testing {
namespace {

using models::MainView;
using services::WindowMode;
using MainViewPushesTest = MainScreenFixture;

// Gives the pushed screen with its own type once the transition is over, or null if the wait fails
// or another kind of screen stays on top.
template <typename Screen>
Screen* shownScreen(ui::Navigator* navigator) {
    if (!MainScreenFixture::waitUntil(
            [&] { return qobject_cast<Screen*>(navigator->current()) && !navigator->isAnimating(); }))
        return nullptr;
    return qobject_cast<Screen*>(navigator->current());
}

// Pops the top screen and waits until main is current and at rest. The result of pop() is not
// needed: if the other screen stayed on top, the wait would fail and return false.
bool backTo(ui::Navigator* navigator, QWidget* main) {
    navigator->pop();
    return MainScreenFixture::waitUntil([&] { return navigator->current() == main && !navigator->isAnimating(); });
}

TEST_F(MainViewPushesTest, TheViewsEmergencyButtonsPushTheEmergencyScreen) {
    screens::MainScreen* main = open();
    screens::MainViewsMount* views = main->views();
    ASSERT_TRUE(views);

    // A device that hides its emergency button gets none in the views.
    services::DeviceOptionsService& options = main->state().deviceOptions();
    // Hidden means that the inputs carry a null button, not a disabled one. The option is set back
    // afterwards because the plan's button is needed next.
    ASSERT_TRUE(corvane::testing::awaitTask(options.set(&models::DeviceOptions::emergencyHidden, true)));
    EXPECT_EQ(views->hosting().listInputs().emergencyButton, nullptr);
    ASSERT_TRUE(corvane::testing::awaitTask(options.set(&models::DeviceOptions::emergencyHidden, false)));

    // The plan's button.
    auto* planButton = qobject_cast<QToolButton*>(views->hosting().planInputs().emergencyButton);
    ASSERT_TRUE(planButton);
    planButton->click();
    auto* emergency = shownScreen<screens::EmergencyScreen>(navigator);
    ASSERT_TRUE(emergency);
    // The addresses are compared: the emergency screen has to work on the main screen's own page
    // service, not on a second one.
    EXPECT_EQ(emergency->pageService(), &main->pageService());
    ASSERT_TRUE(backTo(navigator, main));
    // The test took this button for itself and did not place it in a plan, so it deletes it too.
    // By now the click has long been handled.
    delete planButton;

    // The cards view's top row.
    corvane::testing::awaitTask(views->modes().setMainView(MainView::cards));
    QToolButton* cardsButton = nullptr;
    // The cards view may not be built as soon as the mode has changed, so each poll refreshes the
    // area and looks again.
    ASSERT_TRUE(waitUntil([&] {
        views->area()->refresh();
        cardsButton = views->area()->findChild<QToolButton*>(QStringLiteral("view-emergency"));
        return cardsButton != nullptr;
    }));
    cardsButton->click();
    ASSERT_TRUE(shownScreen<screens::EmergencyScreen>(navigator));
    ASSERT_TRUE(backTo(navigator, main));
}

// Whether the view's toolbar shows an emergency button now.
bool showsEmergency(QWidget* view) {
    // A view may hold more than one button of this name, and one showing is enough. isVisibleTo()
    // asks whether the button would show if the view did, so the answer also holds for views that
    // are out of sight.
    for (QToolButton* button : view->findChildren<QToolButton*>(QStringLiteral("view-emergency")))
        if (button->isVisibleTo(view)) return true;
    return false;
}

// Ticking "hide the emergency button" in This device takes it off the plan's and the
// list's toolbars at once, as off the board; unticking brings it back.
TEST_F(MainViewPushesTest, ThePlanAndListToolbarsFollowTheHiddenEmergencyButton) {
    screens::MainScreen* main = open();
    screens::MainViewsMount* views = main->views();
    // Warming up builds the plan and the list without switching to them, so both can be found
    // straight away.
    views->area()->warmUp();
    auto* plan = views->area()->findChild<QWidget*>(QStringLiteral("floor-plan-main"));
    auto* list = views->area()->findChild<QWidget*>(QStringLiteral("room-list-main"));
    ASSERT_TRUE(plan);
    ASSERT_TRUE(list);
    EXPECT_TRUE(showsEmergency(plan));
    EXPECT_TRUE(showsEmergency(list));
    // The same two widgets are checked in both rounds, so their toolbars have to change in place.
    // Inputs asked for afresh must agree: a null button while hidden, a real one otherwise.
    for (const bool hidden : {true, false}) {
        ASSERT_TRUE(corvane::testing::awaitTask(
            main->state().deviceOptions().set(&models::DeviceOptions::emergencyHidden, hidden)));
        EXPECT_EQ(showsEmergency(plan), !hidden) << "hidden " << hidden;
        EXPECT_EQ(showsEmergency(list), !hidden) << "hidden " << hidden;
        EXPECT_EQ(views->hosting().planInputs().emergencyButton == nullptr, hidden);
    }
}

// The cards and history views are built once and kept: their emergency buttons follow
// the option all the same, as soon as This device changes it, without a restart.
TEST_F(MainViewPushesTest, TheCardsAndHistoryViewsFollowTheHiddenEmergencyButton) {
    screens::MainScreen* main = open();
    screens::MainViewsMount* views = main->views();
    struct Row {
        MainView view;
        const char* name;
    };
    const Row rows[] = {{MainView::cards, "cards-main"}, {MainView::history, "history-main"}};
    QList<QWidget*> built;
    for (const Row& row : rows) {
        // Builds the page at once without making it the current view. The button must show before
        // the option is touched, or its absence later would prove nothing.
        views->area()->pager()->page(screens::viewIndex(row.view))->buildNow();
        auto* view = views->area()->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_TRUE(view) << row.name;
        EXPECT_TRUE(showsEmergency(view)) << row.name;
        built << view;
    }
    services::DeviceOptionsService& options = main->state().deviceOptions();
    for (const bool hidden : {true, false}) {
        ASSERT_TRUE(corvane::testing::awaitTask(options.set(&models::DeviceOptions::emergencyHidden, hidden)));
        // Entries in built follow the order of rows, and a missing view ends the test earlier, so
        // one index fits both.
        for (qsizetype i = 0; i < built.size(); ++i)
            EXPECT_EQ(showsEmergency(built[i]), !hidden) << rows[i].name << " hidden " << hidden;
    }
}

TEST_F(MainViewPushesTest, ThePanelsEmergencyButtonOpensTheFullWindowAndTheEmergencyScreen) {
    WindowHarness window;
    screens::MainScreen* main = open(false, [&](screens::MainScreenDeps& d) { d.window = &window.service; });
    screens::MainViewsMount* views = main->views();
    // Mini mode brings up the compact panel, which holds the button under test.
    ASSERT_TRUE(corvane::testing::awaitTask(views->desktop().chooseDesktopMode(WindowMode::mini)));
    ASSERT_TRUE(waitUntil([&] { return views->compactPanel()->isVisible(); }));
    auto* button = views->compactPanel()->findChild<QToolButton*>(QStringLiteral("compact-emergency"));
    ASSERT_TRUE(button);
    button->click();
    // One click has two results: the window settles back in normal mode, and the emergency screen
    // becomes current in it. Each has its own wait.
    ASSERT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(WindowMode::normal); }));
    auto* emergency = shownScreen<screens::EmergencyScreen>(navigator);
    ASSERT_TRUE(emergency);
    EXPECT_EQ(emergency->pageService(), &main->pageService());
    // The screen was given a pointer to the harness's window service, and the harness ends with
    // this test body, before the fixture is torn down. So the screen has to go first.
    navigator->setRoot(new QWidget);
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_TRUE(corvane::testing::awaitTask(window.service.setWindowMode(WindowMode::normal)));
}

TEST_F(MainViewPushesTest, SimpleModesHistoryIsABoardScreenOnItsOwnRoute) {
    screens::MainScreen* main = open();
    screens::MainViewsMount* views = main->views();
    ASSERT_TRUE(
        corvane::testing::awaitTask(main->state().deviceOptions().set(&models::DeviceOptions::simpleMode, true)));
    ASSERT_TRUE(views->modes().simpleMode());
    // In simple mode this pushes a board that is neither embedded nor a pane. The main view stays
    // classic, so going back needs no change of mode.
    views->modes().openBoard();
    auto* board = shownScreen<screens::BoardScreen>(navigator);
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->embedded());
    EXPECT_FALSE(board->pane());
    // The pushed board reads the same store object as the main screen, so both work on one
    // history.
    EXPECT_EQ(board->signalStore(), &main->signalStore());
    EXPECT_EQ(views->modes().mainView(), MainView::classic);
    ASSERT_TRUE(backTo(navigator, main));
}

TEST_F(MainViewPushesTest, ALiveUndoBarKeepsASentReplysNoteAway) {
    screens::MainScreen* main = open();
    services::ArrivalsDesk& controller = main->incoming()->desk();
    // The bar has to be live before the reply is sent. Its undo action is empty because the test
    // never presses it.
    main->bottomBars().showUndoBar(QStringLiteral("Patient 3 taken from the Waiting Room"), [] {});
    ASSERT_TRUE(main->bottomBars().undoBarLive());
    corvane::testing::awaitTask(controller.replies().sendQuickReply(QStringLiteral("On My Way")));
    // Gives a note for the reply time to appear; the text on show must still be the undo bar's.
    ASSERT_TRUE(settle());
    EXPECT_EQ(messenger->currentText(), QStringLiteral("Patient 3 taken from the Waiting Room"));
}

// Follows a quick reply from the view's inputs through the arrivals desk to the backend.
TEST_F(MainViewPushesTest, ThePlansQuickRepliesAnswerTheIncomingPage) {
    screens::MainScreen* main = open();
    screens::PlanHosting& hosting = main->views()->hosting();
    EXPECT_TRUE(hosting.listInputs().quickReplyLabels.isEmpty()) << "no page, no replies";
    // The page is made to come from another device and is handed straight to the coordinator, so
    // the test needs no second client to send it.
    models::SignalFields f =
        page(QStringLiteral("q1"), {QString::fromLatin1(backend::testing::TestOffice::masterA)}).fields();
    f.message = QStringLiteral("Op 2");
    f.originDeviceId = QStringLiteral("dev-other");
    main->pageService().coordinator().deliverSignal(models::NotifySignalBroadcasted(f, f.signalId));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->desk().incoming().has_value(); }));
    // Read again after the arrival, because the inputs asked for earlier had no labels.
    const widgets::FloorViewInputs in = hosting.listInputs();
    ASSERT_FALSE(in.quickReplyLabels.isEmpty());
    EXPECT_EQ(in.quickReplyLabels, main->incoming()->desk().replies().quickReplyLabels());
    ASSERT_TRUE(in.onQuickReply);
    // Awaiting the reply's task lets the checks below read the desk and the backend without
    // polling.
    corvane::testing::awaitTask(in.onQuickReply(in.quickReplyLabels.first()));
    EXPECT_FALSE(main->incoming()->desk().incoming()) << "answered and taken down";
    bool sent = false;
    // Other commands may go to the same path, so the requests are searched by message name and not
    // counted.
    for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
        if (r.messageName() == u"BroadcastSignal") sent = true;
    EXPECT_TRUE(sent);
}

}  // namespace
}  // namespace corvane::testing
