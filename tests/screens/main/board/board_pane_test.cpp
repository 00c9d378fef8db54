// The board area's cards and stale line, the compose field and Clear.

#include "screens/main/board/board_actions.h"
#include "screens/main/board/board_cards.h"
#include "screens/main/board/board_fixture.h"
#include "support/accessible_controls.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "widgets/alerts/banner_compose_field.h"
#include "widgets/board/board_grid_view.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

using namespace corvane;
using corvane::backend::RouteRule;
using corvane::screens::BoardPane;
using corvane::screens::MainLayoutController;

namespace {

// The pane is opened by the test and not by SetUp, so that a test can first choose what the
// backend answers or keep a copy of the layout. It is destroyed before the base fixture drops the
// objects its deps point to.
struct BoardPaneTest : corvane::testing::BoardFixture {
    std::unique_ptr<BoardPane> pane;

    void TearDown() override {
        pane.reset();
        BoardFixture::TearDown();
    }

    // The hook can change the deps before the pane takes them. The wait ends on the board as well
    // as on the failure card, so the caller has to check which of the two came up.
    void open(const std::function<void(screens::BoardPaneDeps&)>& hook = {}) {
        auto deps = paneDeps();
        if (hook) hook(deps);
        pane = std::make_unique<BoardPane>(std::move(deps));
        pane->resize(1000, 700);
        pane->show();
        // Attached before start(), so that a layout applied during that call is counted.
        QSignalSpy applied(&pane->layoutController(), &MainLayoutController::applied);
        pane->start();
        ASSERT_TRUE(corvane::testing::waitUntil([&] { return applied.size() > 0 && pane->areaPage() != "loading"; }));
    }
};

}  // namespace

// Takes one pane through three states: a 500 brings the error card, a noted 403 swaps it for the
// refused card, and Retry brings the board once the backend answers again.
TEST_F(BoardPaneTest, AFailedLoadShowsTheErrorCardOrTheRefusedCardAndRetryLoadsAgain) {
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(500));
    open();
    EXPECT_EQ(pane->areaPage(), "failed");
    auto* card = pane->errorCard();
    EXPECT_FALSE(card->errorCard()->isHidden());
    EXPECT_TRUE(card->refusedCard()->isHidden());
    EXPECT_TRUE(card->findChild<QLabel*>() != nullptr);

    // The status is given straight to the shared refusal object. No request is made, and the cards
    // have to follow without a new load.
    refusal->noteBackendStatus(403);
    EXPECT_FALSE(card->refusedCard()->isHidden());
    EXPECT_TRUE(card->errorCard()->isHidden());
    EXPECT_TRUE(card->findChild<widgets::CorvButton*>(QStringLiteral("refused-sign-out")));
    // Takes the refusal back, so that the error card with its Retry button is the visible one
    // again.
    refusal->noteBackendStatus(200);

    // The backend is back; the card's Retry loads at once.
    giveLayoutButtons();
    backend->clearRouteRules();
    service->layouts().invalidateChannelCache();
    auto* retry = card->findChild<widgets::CorvButton*>(QStringLiteral("layout-retry"));
    ASSERT_TRUE(retry);
    // A new spy, so that the applied signal of the failed load is not taken for the one Retry
    // brings about.
    QSignalSpy applied(&pane->layoutController(), &MainLayoutController::applied);
    ASSERT_TRUE(retry->isVisible());
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(corvane::testing::waitForCount(applied, 1));
    EXPECT_EQ(pane->areaPage(), "board");
    EXPECT_TRUE(pane->staleLine()->isHidden());
    EXPECT_TRUE(pane->boardButton(0, 0));
    EXPECT_EQ(pane->boardButton(0, 0)->label(), "Dr. Lee");
}

// The kept copy is made by hand: the layout is read once, recorded for the master channel with a
// time of 09:07, and then /query is made to fail so that the copy is what remains to show.
TEST_F(BoardPaneTest, AKeptCopyShowsTheStaleLineThatFollowsTheRefusal) {
    giveLayoutButtons();
    const auto layout = corvane::testing::awaitTask(service->layouts().mainLayout());
    ASSERT_TRUE(layout);
    // Given in local time because the stale line shows the local clock time: QTime(9, 7) must come
    // out as "09:07" in whatever zone the test runs.
    const QDateTime at(QDate(2026, 12, 14), QTime(9, 7), Qt::LocalTime);
    services::LayoutCacheStore(prefs).recordSuccess(models::Timestamp::fromDateTime(at), *layout, kMaster);
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(500));
    service->layouts().invalidateChannelCache();
    open();
    // The kept copy may be on the board before the failing read has ended, so the missing state is
    // waited for.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return pane->layoutController().layoutMissing(); }));
    EXPECT_EQ(pane->areaPage(), "board");
    EXPECT_FALSE(pane->staleLine()->isHidden());
    EXPECT_EQ(pane->staleLine()->text(), "Showing the last confirmed buttons · 09:07");
    // The line has to change in place: the refusal's sentence goes in front, and the time stays as
    // it was.
    refusal->noteBackendStatus(403);
    EXPECT_EQ(pane->staleLine()->text(),
              "This login can't use this practice any more. Showing the last confirmed buttons · 09:07");
}

TEST_F(BoardPaneTest, TypingClearsPicksAndClearDismissesAnIncomingPageFirst) {
    giveLayoutButtons();
    bool incoming = false;
    int dismissed = 0;
    open([&](screens::BoardPaneDeps& deps) {
        deps.incomingShown = [&] { return incoming; };
        deps.dismissIncoming = [&] { ++dismissed; };
    });
    ASSERT_EQ(pane->areaPage(), "board");
    // Picks are given as set, label and item index. With sets 0 and 2 picked and What left out,
    // the message is "Dr. Lee Room 2".
    pane->select(0, QStringLiteral("Dr. Lee"), 0);
    pane->select(2, QStringLiteral("Room 2"), 1);
    EXPECT_EQ(pane->composeField()->text(), "Dr. Lee Room 2");
    EXPECT_TRUE(pane->boardButton(0, 0)->highlighted());
    // A resize refits the field's text; that is no typing and keeps the picks.
    pane->resize(560, 420);
    // Runs the events the resize has queued, so that the field is refitted before the picks are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane->selection().anyPick());
    EXPECT_TRUE(pane->boardButton(0, 0)->highlighted());

    // Clear with a page in the banner takes the page down and keeps the picks.
    incoming = true;
    pane->clear();
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(pane->selection().anyPick());
    // With no page in the banner, the clear() at the end empties the message itself.
    incoming = false;

    // One typed character clears both picks.
    pane->composeField()->setFocus();
    pane->composeField()->insertPlainText(QStringLiteral("!"));
    EXPECT_FALSE(pane->selection().anyPick());
    EXPECT_FALSE(pane->boardButton(0, 0)->highlighted());
    // Only the picks are dropped. Their text stays and is carried on as typed text, with the new
    // character at its end.
    EXPECT_EQ(pane->selection().composeText(), "Dr. Lee Room 2!");

    pane->clear();
    EXPECT_TRUE(pane->composeField()->text().isEmpty());
    EXPECT_TRUE(pane->selection().composeText().isEmpty());
}

// The pane opens at 1000 by 700 and puts the actions in a column 110 wide; at 500 by 800 they
// become a bar 56 high.
TEST_F(BoardPaneTest, ActionsFollowTheWindowAndTheRoomPick) {
    giveLayoutButtons();
    open();
    auto* actions = pane->actions();
    EXPECT_EQ(actions->form(), widgets::ActionsPlacement::column);
    EXPECT_EQ(actions->width(), 110);
    EXPECT_TRUE(actions->sendButton()->isVisible());
    pane->resize(500, 800);  // narrow portrait: a bar under the board
    EXPECT_EQ(actions->form(), widgets::ActionsPlacement::bar);
    EXPECT_EQ(actions->height(), 56);

    bool cancelled = false;
    // While a room is being picked, Clear serves as Cancel: the same clear() that otherwise
    // empties the message now runs this callback.
    pane->setRoomPick(true, [&] { cancelled = true; });
    EXPECT_FALSE(actions->sendButton()->isVisible());
    EXPECT_EQ(actions->clearButton()->label(), "Cancel");
    pane->clear();
    EXPECT_TRUE(cancelled);
}

TEST_F(BoardPaneTest, EveryBoardControlIsNamedAndAScreenReaderPicksAButtonAndHearsItPicked) {
    giveLayoutButtons();
    open();
    ASSERT_EQ(pane->areaPage(), "board");
    // Comparing the text, and not just a yes or no, puts the names of the faults into the failure
    // message.
    EXPECT_EQ(corvane::testing::accessibilityFaultText(pane.get()), "");
    widgets::CorvButton* lee = pane->boardButton(0, 0);
    ASSERT_TRUE(lee);
    EXPECT_EQ(corvane::testing::accessibleOf(lee)->role(), QAccessible::Button);
    EXPECT_EQ(corvane::testing::spokenName(lee), QStringLiteral("Dr. Lee"));
    EXPECT_EQ(corvane::testing::spokenChecked(lee), false);
    // Pressed through the accessibility interface and not by select(), so the pick takes the path
    // a screen reader would use.
    corvane::testing::pressAccessibly(lee);
    EXPECT_EQ(pane->composeField()->text(), "Dr. Lee");
    EXPECT_EQ(corvane::testing::spokenChecked(lee), true);
    pane->clear();
    EXPECT_EQ(corvane::testing::spokenChecked(lee), false);
}
