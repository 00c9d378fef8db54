// The board mounted in a constructed main screen: its slots, its first load,
// a page sent from it, and its retry stopping with the screen.

#include "screens/emergency/emergency_screen.h"
#include "screens/main/board/board_actions.h"
#include "screens/main/board/board_cards.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/board/main_layout_controller.h"
#include "screens/main/desktop/desktop_intents.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/patients_from_pages.h"
#include "screens/main/rooms/room_picker.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "screens/main/views/view_area.h"
#include "services/activity/activity_columns.h"
#include "services/auth/account_service.h"
#include "services/cloud/backend_refusal.h"
#include "services/page/page_hub_wiring.h"
#include "services/page/page_service.h"
#include "services/rooms/room_state_recorder.h"
#include "support/await_task.h"
#include "support/main_screen_fixture.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "support/window_harness.h"
#include "ui/bottom_bars.h"
#include "ui/navigator.h"
#include "widgets/alerts/banner_compose_field.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QLabel>

using namespace corvane;
using corvane::backend::testing::TestOffice;

namespace {

// Each item's position is the list's length before it is appended, so positions run from 0 in the
// order given: {"Room 1", "Room 4"} puts Room 1 at 0 and Room 4 at 1. Tests pass these same
// positions to boardButton and select. An empty label list gives a set without items.
models::LayoutItemSet setOf(const QString& name, const QStringList& labels) {
    QList<models::LayoutItem> items;
    for (const QString& label : labels) items.append(models::LayoutItem(label, items.size()));
    return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
}

// Adds to the main screen fixture an optional desktop window, a known Who/What/Where board, and
// readers for the broadcasts the test backend recorded. A test calls open first, since
// giveOfficeBoard works through the opened screen.
struct MainBoardMountTest : corvane::testing::MainScreenFixture {
    // The desktop window, when a test gives the screen one; it outlives the screen.
    std::unique_ptr<corvane::testing::WindowHarness> desktopWindow;

    // The base teardown runs first, while the window harness still exists, because the screen
    // holds a pointer to the harness's service. Resetting the harness before it would leave that
    // pointer dangling while the screen closes.
    void TearDown() override {
        MainScreenFixture::TearDown();
        // The screen's close may start a last mode change; the window service outlives it.
        if (desktopWindow) {
            // Waits through the harness itself, so a mode change still in progress ends before the
            // harness is destroyed below.
            const bool settled =
                desktopWindow->waitUntil([&] { return desktopWindow->service.windowState().isSettled(); });
            EXPECT_TRUE(settled);
        }
        desktopWindow.reset();
    }

    // Who, What and Where buttons on the account's board, shown by the screen's board.
    void giveOfficeBoard(screens::MainScreen* made) {
        // The order of the sets fixes their indexes for every test that uses this board: Who is 0,
        // What is 1, Where is 2. A failed ASSERT returns from this helper only, not from the test
        // that called it.
        ASSERT_TRUE(corvane::testing::awaitTask(made->pageService().layouts().replaceLayoutItemSets(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA),
            {setOf(QStringLiteral("Who"), {QStringLiteral("Dr. Lee"), QStringLiteral("Nurse")}),
             setOf(QStringLiteral("What"), {QStringLiteral("Please come"), QStringLiteral("Call")}),
             setOf(QStringLiteral("Where"), {QStringLiteral("Room 1"), QStringLiteral("Room 4")})})));
        // The cache is dropped before the layout is asked for, so that the request does not get
        // the channels read before the sets were replaced.
        made->pageService().layouts().invalidateChannelCache();
        made->shell().requestMainLayout();
        // Button (2, 1) is the second item of the third set, Room 4 under Where. It is the last
        // one in the new layout, so the board has taken in all three sets once it exists.
        ASSERT_TRUE(waitUntil([&] { return made->board()->boardButton(2, 1) != nullptr; }));
    }

    // The command route carries other messages as well, such as acknowledgements, so the requests
    // are filtered by message name. Their recorded order is kept, which lets callers take last()
    // as the newest broadcast and compare counts before and after a send.
    QList<backend::RecordedRequest> broadcasts() const {
        QList<backend::RecordedRequest> out;
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            if (r.messageName() == "BroadcastSignal") out << r;
        return out;
    }

    // A body that cannot be parsed gives a default-built Json instead of an empty optional, so
    // callers need no check of their own.
    static models::Json bodyOf(const backend::RecordedRequest& r) {
        return models::parseJson(std::string_view(r.body.constData(), static_cast<size_t>(r.body.size())))
            .value_or(models::Json());
    }

    // Values come out in the order of the message, so comparing the list checks the place of each
    // value as well as its presence.
    static QStringList composedValues(const models::Json& body) {
        QStringList out;
        for (const auto& item : body["ComposedMessage"])
            out << QString::fromStdString(item["Value"].get<std::string>());
        return out;
    }
};

}  // namespace

// Follows one board from mounting to sending: first the slots, then the first load, then a changed
// layout, and last a page composed from that changed layout.
TEST_F(MainBoardMountTest, TheBoardFillsItsSlotsLoadsAndSendsFromTheScreen) {
    screens::MainScreen* made = open();
    screens::BoardPane* board = made->board();
    ASSERT_TRUE(board);
    auto* frame = made->frame();
    // The board is the classic page of the view area that fills the view slot.
    EXPECT_EQ(frame->viewSlot()->content(), made->views()->area());
    // The board is one page inside the area, not the slot's direct content, so ancestry is checked
    // here rather than equality.
    EXPECT_TRUE(made->views()->area()->isAncestorOf(board));
    EXPECT_EQ(frame->actionsSlot()->content(), board->actions());
    // The incoming banner shows the compose field while no page is incoming.
    ASSERT_TRUE(made->incoming());
    // Both sides must be the very same widget: the banner shows the board's own field, so text
    // composed on the board is what the banner displays.
    EXPECT_EQ(made->incoming()->bannerView()->composeField(), board->composeField());
    EXPECT_TRUE(board->composeField()->isVisible());
    // The expected form is taken from the frame's current placement, so the check holds whether
    // the window's size stacks the parts or not.
    EXPECT_EQ(board->actions()->form(),
              frame->placement().stacked ? widgets::ActionsPlacement::bar : widgets::ActionsPlacement::column);

    // The first load arrives and the state object mirrors it.
    screens::MainLayoutController& layout = made->board()->layoutController();
    // The layout is an optional that stays empty until the load ends, so it must be awaited before
    // it is dereferenced below.
    ASSERT_TRUE(waitUntil([&] { return layout.layout().has_value(); }));
    EXPECT_EQ(layout.layout()->layoutId(), QString::fromLatin1(TestOffice::layoutA));
    EXPECT_EQ(layout.requestedSendChannelId(), QString::fromLatin1(TestOffice::masterA));

    // The account's buttons change: the screen asks for the layout again and the board follows.
    ASSERT_TRUE(corvane::testing::awaitTask(made->pageService().layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA),
        {setOf(QStringLiteral("Who"), {QStringLiteral("Dr. Lee")}),
         setOf(QStringLiteral("Where"), {QStringLiteral("Room 4")})})));
    made->pageService().layouts().invalidateChannelCache();
    made->shell().requestMainLayout();
    // This layout has no What set, so Where moves up to index 1 and Room 4 is button (1, 0).
    ASSERT_TRUE(waitUntil([&] { return board->boardButton(1, 0) != nullptr; }));

    // The arguments are the set's index, the label and the item's position in that set. The
    // composed text joins the picks with a space in set order: "Dr. Lee" from set 0 and "Room 4"
    // from set 1.
    board->select(0, QStringLiteral("Dr. Lee"), 0);
    board->select(1, QStringLiteral("Room 4"), 0);
    EXPECT_EQ(board->composeField()->text(), "Dr. Lee Room 4");
    const auto sentBefore = backend->requestsTo(QStringLiteral("/command")).size();
    board->pressSend();
    // A refused send also ends with sending() false, so the cleared picks are awaited too.
    ASSERT_TRUE(waitUntil([&] { return !board->sendController().sending() && !board->selection().anyPick(); }));
    const auto commands = backend->requestsTo(QStringLiteral("/command"));
    // Only growth is required, because commands other than the page may use the same route; the
    // last one must be the broadcast.
    ASSERT_GT(commands.size(), sentBefore);
    EXPECT_EQ(commands.last().messageName(), "BroadcastSignal");
}

TEST_F(MainBoardMountTest, ARoomPickReplacesTheBoardAndClearCancelsIt) {
    screens::MainScreen* made = open();
    screens::BoardPane* board = made->board();
    ASSERT_TRUE(made->rooms());
    auto& roomActions = made->rooms()->actions();
    EXPECT_FALSE(board->isHidden());

    // Picking a room swaps the picker in for the pages and turns the Clear button into Cancel.
    // While the pick is pending, clear() on the board gives up the pick, and the button's label
    // goes back.
    roomActions.pickRoom(QStringLiteral("Room 2"));
    // The view area shows the picker in place of the pages.
    EXPECT_EQ(made->views()->area()->hostedPicker(), made->rooms()->picker());
    EXPECT_FALSE(made->rooms()->picker()->isHidden());
    // isHidden tells only whether a widget itself was hidden. isVisibleTo also counts the
    // ancestors up to the screen, so it notices a board that is covered because a parent page is
    // hidden.
    EXPECT_FALSE(board->isVisibleTo(made));
    EXPECT_TRUE(board->actions()->sendButton()->isHidden());
    EXPECT_EQ(board->actions()->clearButton()->label(), "Cancel");

    board->clear();
    EXPECT_FALSE(roomActions.pickedRoom());
    EXPECT_TRUE(made->rooms()->picker()->isHidden());
    EXPECT_EQ(board->actions()->clearButton()->label(), "Clear");
}

TEST_F(MainBoardMountTest, TheEmergencyButtonOpensTheEmergencyScreen) {
    screens::MainScreen* made = open();
    screens::BoardPane* board = made->board();
    ASSERT_TRUE(board);
    QTest::mouseClick(board->actions()->emergencyButton(), Qt::LeftButton);
    // The screen is created by the press, so the test has no pointer to compare with and
    // recognises it by its type.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<screens::EmergencyScreen*>(navigator->current()) != nullptr; }));
}

TEST_F(MainBoardMountTest, AFailedLoadRetriesUntilTheScreenGoes) {
    // The rule is set before the screen opens so that its very first load fails.
    backend->setRouteRule(QStringLiteral("/query"), backend::RouteRule::forceStatus(500));
    // The screen gets a pointer to this local, so it has to outlive the screen. The test replaces
    // the root and waits for the screen to be gone before it returns.
    services::BackendRefusal refusal;
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.refusal = &refusal; });
    ASSERT_TRUE(waitUntil([&] { return made->board()->layoutController().layoutMissing(); }));
    EXPECT_EQ(made->board()->areaPage(), "failed");
    EXPECT_TRUE(made->board()->layoutController().retryArmed());
    // The refused card follows the screen's refusal flag.
    EXPECT_TRUE(made->board()->errorCard()->refusedCard()->isHidden());
    // The status is noted directly, without another load, so the card has to react to the flag's
    // change and not to a new failure.
    refusal.noteBackendStatus(403);
    EXPECT_FALSE(made->board()->errorCard()->refusedCard()->isHidden());

    navigator->setRoot(new QLabel(QStringLiteral("next")));
    // The screen's deletion is awaited before the timers are counted. The retry was armed above,
    // so a count of 0 shows that it was cancelled along with the screen.
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_EQ(timers->activeCount(), 0);
}

TEST_F(MainBoardMountTest, APageFromThePlanCarriesItsWhoAndWhatInTheirPlaces) {
    screens::MainScreen* made = open();
    giveOfficeBoard(made);
    screens::PlanHosting& hosting = made->views()->hosting();
    // The plan offers the board's values of each purpose.
    const auto options = hosting.callOptionsFor(QStringLiteral("Room 4"));
    EXPECT_EQ(options.what, (QStringList{"Please come", "Call"}));
    // The size is asserted first because the next line reads index 1.
    ASSERT_EQ(options.who.size(), 2);
    EXPECT_EQ(options.who[1].who, "Nurse");

    struct Row {
        const char* name;
        QString room, what, who;
        QStringList values;  // empty: nothing sent
    };
    // sendFromPlan takes room, what, who, but the values are expected in the board's order of Who,
    // What, Where. The call ("Room 4", "Call", "Nurse") must therefore arrive as Nurse, Call, Room
    // 4, and an empty argument leaves its place out instead of sending a blank value.
    const QList<Row> rows = {
        {"who and what", "Room 4", "Call", "Nurse", {"Nurse", "Call", "Room 4"}},
        {"only a what", "Room 1", "Please come", "", {"Please come", "Room 1"}},
        {"only a who (the Tell bar)", "Room 4", "", "Dr. Lee", {"Dr. Lee", "Room 4"}},
        {"a room without a Where button", "Room 9", "Call", "Nurse", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one board, so the count is taken anew for each. Picks left from an
        // earlier row would show up in the next: after the first row, a leftover Nurse would spoil
        // "Please come", "Room 1".
        const qsizetype before = broadcasts().size();
        corvane::testing::awaitTask(hosting.sendFromPlan(row.room, row.what, row.who));
        if (row.values.isEmpty()) {
            // When nothing is sent there is no event to wait for, so pending work is allowed to
            // finish before the count is compared.
            ASSERT_TRUE(corvane::testing::settle());
            EXPECT_EQ(broadcasts().size(), before);
            continue;
        }
        ASSERT_EQ(broadcasts().size(), before + 1);
        const models::Json body = bodyOf(broadcasts().last());
        EXPECT_EQ(composedValues(body), row.values);
        // The board's picks and text were reset by the send.
        EXPECT_FALSE(made->board()->selection().anyPick());
        EXPECT_TRUE(made->board()->composeField()->text().isEmpty());
    }
}

TEST_F(MainBoardMountTest, TheFailureBarIsTheScreensSoUndoBarsWaitBehindIt) {
    screens::MainScreen* made = open();
    giveOfficeBoard(made);
    // Commands start failing only after the office board is in place, so the setup is not affected
    // by the rule.
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::forceStatus(500));
    // A wait of zero between attempts lets the retries run out at once instead of holding the test
    // up.
    made->pageService().waits().retryWait = [](int) { return std::chrono::milliseconds(0); };
    screens::BoardPane* board = made->board();
    board->select(0, QStringLiteral("Dr. Lee"), 0);
    board->pressSend();
    ASSERT_TRUE(waitUntil([&] { return !board->sendController().sending(); }));
    ui::BottomBars& bars = made->bottomBars();
    // The bar is checked from both sides: the screen's bars and the board's send controller must
    // agree that it is showing. If the controller kept a bar of its own, the undo bar below would
    // not queue behind it.
    EXPECT_TRUE(bars.failureBarShowing());
    EXPECT_TRUE(board->sendController().failureBarShowing());
    // A patient moved now: its undo bar waits and is not live yet.
    bars.showUndoBar(QStringLiteral("Moved"), [] {});
    EXPECT_TRUE(bars.undoQueued());
    EXPECT_FALSE(bars.undoBarLive());
}

TEST_F(MainBoardMountTest, TheActivityRecordersLabelButtonsByTheBoardLoaded) {
    screens::MainScreen* made = open();
    giveOfficeBoard(made);
    // The columns come from the page service's wiring, not from the board, so this checks that the
    // loaded layout reached them. A label found in no set has no purpose, and the result is then
    // empty.
    const services::ActivityColumns& columns = made->pageService().hubWiring().activityColumns();
    EXPECT_EQ(columns.purposeOf(QStringLiteral("Nurse")), models::ButtonPurpose::who);
    EXPECT_EQ(columns.purposeOf(QStringLiteral("Call")), models::ButtonPurpose::what);
    EXPECT_EQ(columns.purposeOf(QStringLiteral("Room 4")), models::ButtonPurpose::where);
    EXPECT_FALSE(columns.purposeOf(QStringLiteral("Elsewhere")));
}

TEST_F(MainBoardMountTest, APageSentAfterOpenToSendReturnsToThePanel) {
    // The harness is kept in the fixture and not in a local, because the screen is closed in
    // TearDown, after the test's locals are gone.
    desktopWindow = std::make_unique<corvane::testing::WindowHarness>();
    corvane::testing::WindowHarness& window = *desktopWindow;
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.window = &window.service; });
    giveOfficeBoard(made);
    screens::DesktopIntents& desktop = made->views()->desktop();
    ASSERT_TRUE(desktop.isDesktop());
    // The window goes to mini first, so that there is a panel to come back to. The second change
    // carries the SendingFromPanel intent, which marks the normal window as opened for one page.
    ASSERT_TRUE(corvane::testing::awaitTask(desktop.chooseDesktopMode(services::WindowMode::mini)));
    ASSERT_TRUE(corvane::testing::awaitTask(
        desktop.chooseDesktopMode(services::WindowMode::normal, screens::DesktopIntent(screens::SendingFromPanel{}))));
    ASSERT_TRUE(window.service.windowState().isSettledIn(services::WindowMode::normal));

    screens::BoardPane* board = made->board();
    board->select(0, QStringLiteral("Nurse"), 1);
    board->pressSend();
    // The send alone has to bring the window back, as nothing here asks for mini again. Settled is
    // required so that a change still under way does not pass.
    EXPECT_TRUE(window.waitUntil([&] { return window.service.windowState().isSettledIn(services::WindowMode::mini); }));
    EXPECT_TRUE(std::holds_alternative<screens::PanelDesktop>(desktop.intent()));
    EXPECT_TRUE(desktop.showsPanel());
}

TEST_F(MainBoardMountTest, RoomsReadFromAPhotoBecomeTheBoardsRoomButtonsAndThePlan) {
    // The account is set before the screen opens and is handed over through its dependencies. The
    // owner role is what makes the photo callback below available.
    account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA), QStringLiteral("owner@office.test"),
                                  std::nullopt, models::Role::owner));
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.account = &account; });
    giveOfficeBoard(made);
    const auto inputs = made->views()->hosting().planInputs();
    ASSERT_TRUE(inputs.onPlanFromPhoto) << "the owner may edit the board";
    // The two rooms lie side by side: Room 4 spans 0 to 288 and Room 7 starts at 300. Room 1,
    // which is on the office board, is left out.
    const models::FloorPlan drawn({models::FloorElement("Room 4", models::FloorElementKind::room, 0, 0, 288, 192),
                                   models::FloorElement("Room 7", models::FloorElementKind::room, 300, 0, 288, 192)});
    const widgets::FloorPhotoWrite written = corvane::testing::awaitTask(
        inputs.onPlanFromPhoto({QStringLiteral("Room 4"), QStringLiteral("Room 7")}, true, drawn));
    EXPECT_TRUE(written.roomsChanged);
    EXPECT_TRUE(written.planSaved);
    EXPECT_TRUE(made->views()->hosting().floorPlan().byName(QStringLiteral("Room 7")));
    // The board follows the account's changed layout.
    ASSERT_TRUE(waitUntil([&] {
        // Button (2, 1) exists already, since the old Where set was Room 1, Room 4. Only the value
        // Room 7 at that position proves the change arrived. The size checks come first so that no
        // index is read out of range while the board is being rebuilt.
        return made->board()->boardButton(2, 1) && made->board()->board().itemSets().size() == 3 &&
               made->board()->board().itemSets()[2].items().size() == 2 &&
               made->board()->board().itemSets()[2].items()[1].value() == "Room 7";
    }));
    // Position 0 held Room 1 before, so Room 4 here shows that the rooms read from the photo
    // replaced the old buttons and were not added after them.
    EXPECT_EQ(made->board()->board().itemSets()[2].items()[0].value(), "Room 4");
}

TEST_F(MainBoardMountTest, ASentPageTellsTheRoomsPartWhichPlacesAPatient) {
    screens::MainScreen* made = open();
    const QString waiting = QStringLiteral("Waiting Room");
    ASSERT_TRUE(corvane::testing::awaitTask(made->pageService().layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA),
        {setOf(QStringLiteral("Who"), {QStringLiteral("Dr. Lee")}),
         setOf(QStringLiteral("What"), {QStringLiteral("Ready")}),
         setOf(QStringLiteral("Where"), {waiting, QStringLiteral("Room 4")})})));
    made->pageService().layouts().invalidateChannelCache();
    made->shell().requestMainLayout();
    screens::BoardPane* board = made->board();
    ASSERT_TRUE(waitUntil([&] { return board->boardButton(2, 1) != nullptr; }));
    // The board and the recorder are awaited separately: a visible button does not show that the
    // recorder knows the waiting room yet, and the patient is to be placed there.
    ASSERT_TRUE(waitUntil([&] { return made->roomStateRecorder().rooms().contains(waiting); }));
    using models::FloorElement;
    made->rooms()->actions().setFloorPlan(
        models::FloorPlan({FloorElement(waiting, models::FloorElementKind::room, 0, 0, 288, 192,
                                        models::FloorDoorSide::south, 0.5, {}, true),
                           FloorElement(QStringLiteral("Room 4"), models::FloorElementKind::room, 300, 0, 288, 192)}));
    // Placing patients from pages is switched on before the send, as the page is what triggers it.
    made->rooms()->patients().setPagesPlacePatients(true);

    board->select(1, QStringLiteral("Ready"), 0);
    board->select(2, waiting, 0);
    // Counted after the setup, so that only broadcasts made from the send onward are measured.
    const qsizetype before = broadcasts().size();
    board->pressSend();
    // The rooms part adds a patient to the waiting area, tells the other computers
    // and offers its undo bar.
    ASSERT_TRUE(waitUntil([&] { return made->bottomBars().undoBarLive(); }));
    // Two is the least expected: the page itself and the rooms part's message to the other
    // computers. The undo bar may go live before the second is recorded, so the count is awaited.
    EXPECT_TRUE(waitUntil([&] { return broadcasts().size() >= before + 2; }));
}
