// The board mounted in a constructed main screen: its slots, its first load,
// a page sent from it, and its retry stopping with the screen.

#include "screens/main/board_actions.h"
#include "screens/main/board_cards.h"
#include "screens/main/board_pane.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_rooms.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/room_picker.h"
#include "screens/main/room_state_actions.h"
#include "screens/main/view_area.h"
#include "services/cloud/backend_refusal.h"
#include "services/page/page_service.h"
#include "support/main_screen_fixture.h"
#include "ui/navigator.h"
#include "widgets/alerts/banner_compose_field.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace corvane;
using corvane::backend::testing::TestOffice;

namespace {

using MainBoardMountTest = corvane::testing::MainScreenFixture;

models::LayoutItemSet setOf(const QString& name, const QStringList& labels) {
    QList<models::LayoutItem> items;
    for (const QString& label : labels) items.append(models::LayoutItem(label, items.size()));
    return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
}

}  // namespace

TEST_F(MainBoardMountTest, TheBoardFillsItsSlotsLoadsAndSendsFromTheScreen) {
    screens::MainScreen* made = open();
    screens::BoardPane* board = made->board();
    ASSERT_TRUE(board);
    auto* frame = made->frame();
    // The board is the classic page of the view area that fills the view slot.
    EXPECT_EQ(frame->viewSlot()->content(), made->views()->area());
    EXPECT_TRUE(made->views()->area()->isAncestorOf(board));
    EXPECT_EQ(frame->actionsSlot()->content(), board->actions());
    // The incoming banner shows the compose field while no page is incoming.
    ASSERT_TRUE(made->incoming());
    EXPECT_EQ(made->incoming()->bannerView()->composeField(), board->composeField());
    EXPECT_TRUE(board->composeField()->isVisible());
    EXPECT_EQ(board->actions()->form(),
              frame->placement().stacked ? widgets::ActionsPlacement::bar : widgets::ActionsPlacement::column);

    // The first load arrives and the state object mirrors it.
    ASSERT_TRUE(waitUntil([&] { return made->state().board._layout.has_value(); }));
    EXPECT_EQ(made->state().board._layout->layoutId(), QString::fromLatin1(TestOffice::layoutA));
    EXPECT_EQ(made->state().board._requestedSendChannelId, QString::fromLatin1(TestOffice::masterA));

    // The account's buttons change: the screen asks for the layout again and the board follows.
    ASSERT_TRUE(QCoro::waitFor(made->pageService().replaceLayoutItemSets(
        QString::fromLatin1(TestOffice::layoutA), {setOf(QStringLiteral("Who"), {QStringLiteral("Dr. Lee")}),
                                                   setOf(QStringLiteral("Where"), {QStringLiteral("Room 4")})})));
    made->pageService().invalidateChannelCache();
    emit made->mainLayoutWanted();
    ASSERT_TRUE(waitUntil([&] { return board->boardButton(1, 0) != nullptr; }));

    board->_select(0, QStringLiteral("Dr. Lee"), 0);
    board->_select(1, QStringLiteral("Room 4"), 0);
    EXPECT_EQ(board->composeField()->text(), "Dr. Lee Room 4");
    const auto sentBefore = backend->requestsTo(QStringLiteral("/command")).size();
    board->pressSend();
    ASSERT_TRUE(waitUntil([&] { return !board->sendController().sending() && !board->selection().anyPick(); }));
    const auto commands = backend->requestsTo(QStringLiteral("/command"));
    ASSERT_GT(commands.size(), sentBefore);
    EXPECT_EQ(commands.last().messageName(), "BroadcastSignal");
}

TEST_F(MainBoardMountTest, ARoomPickReplacesTheBoardAndClearCancelsIt) {
    screens::MainScreen* made = open();
    screens::BoardPane* board = made->board();
    ASSERT_TRUE(made->rooms());
    auto& roomActions = made->rooms()->actions();
    EXPECT_FALSE(board->isHidden());

    roomActions.pickRoom(QStringLiteral("Room 2"));
    // The view area shows the picker in place of the pages.
    EXPECT_EQ(made->views()->area()->hostedPicker(), made->rooms()->picker());
    EXPECT_FALSE(made->rooms()->picker()->isHidden());
    EXPECT_FALSE(board->isVisibleTo(made));
    EXPECT_TRUE(board->actions()->sendButton()->isHidden());
    EXPECT_EQ(board->actions()->clearButton()->label(), "Cancel");

    board->_clear();
    EXPECT_FALSE(roomActions.pickedRoom());
    EXPECT_TRUE(made->rooms()->picker()->isHidden());
    EXPECT_EQ(board->actions()->clearButton()->label(), "Clear");
}

TEST_F(MainBoardMountTest, AFailedLoadRetriesUntilTheScreenGoes) {
    backend->setRouteRule(QStringLiteral("/query"), backend::RouteRule::forceStatus(500));
    services::BackendRefusal refusal;
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.refusal = &refusal; });
    ASSERT_TRUE(waitUntil([&] { return made->state().board._layoutMissing; }));
    EXPECT_EQ(made->board()->areaPage(), "failed");
    EXPECT_TRUE(made->board()->layoutController().retryArmed());
    // The refused card follows the screen's refusal flag.
    EXPECT_TRUE(made->board()->errorCard()->refusedCard()->isHidden());
    refusal.noteBackendStatus(403);
    EXPECT_FALSE(made->board()->errorCard()->refusedCard()->isHidden());

    navigator->setRoot(new QLabel(QStringLiteral("next")));
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_EQ(timers->activeCount(), 0);
}
