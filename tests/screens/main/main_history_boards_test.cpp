// The main screen's history boards: the history view and the pane host the
// board (the pane's narrow form, the view's with the emergency button at its
// header's end), and the full-screen board switches to the rooms surface and back.

#include "screens/history_board/board_screen.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/views/history_pane.h"
#include "screens/main/views/view_area.h"
#include "screens/main/views/view_modes.h"
#include "screens/rooms/rooms_screen.h"
#include "services/device/device_options_service.h"
#include "support/await_task.h"
#include "support/main_screen_fixture.h"
#include "ui/navigator.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QToolButton>

using namespace corvane;
using corvane::models::MainView;

namespace {

using MainHistoryBoardsTest = corvane::testing::MainScreenFixture;

// Waits until the navigator's current widget is a Screen and no transition is running, then
// returns it typed. If the wait fails it returns null, so callers assert on the result before they
// use it.
template <typename Screen>
Screen* shownScreen(ui::Navigator* navigator) {
    if (!corvane::testing::MainScreenFixture::waitUntil(
            [&] { return qobject_cast<Screen*>(navigator->current()) && !navigator->isAnimating(); }))
        return nullptr;
    return qobject_cast<Screen*>(navigator->current());
}

TEST_F(MainHistoryBoardsTest, TheHistoryViewAndThePaneHostTheBoard) {
    screens::MainScreen* main = open();
    screens::MainViewsMount* views = main->views();
    corvane::testing::awaitTask(views->modes().setMainView(MainView::history));
    screens::BoardScreen* board = nullptr;
    // The lookup runs on each poll, after a refresh, because the view may not be built yet when
    // the mode change has finished.
    ASSERT_TRUE(waitUntil([&] {
        views->area()->refresh();
        board = views->area()->findChild<screens::BoardScreen*>(QStringLiteral("history-main"));
        return board != nullptr;
    }));
    EXPECT_TRUE(board->embedded());
    EXPECT_FALSE(board->pane());
    EXPECT_TRUE(board->findChild<QToolButton*>(QStringLiteral("view-emergency")))
        << "the emergency button ends its header";

    // The cast gives null for a missing board as well as for a widget of another type.
    auto* paneBoard = qobject_cast<screens::BoardScreen*>(views->paneColumn()->pane()->board());
    ASSERT_TRUE(paneBoard);
    EXPECT_TRUE(paneBoard->embedded());
    EXPECT_TRUE(paneBoard->pane());
    EXPECT_TRUE(paneBoard->findChild<QToolButton*>(QStringLiteral("history-pane-close")));
}

TEST_F(MainHistoryBoardsTest, TheFullBoardAndTheRoomsSurfaceReplaceEachOther) {
    screens::MainScreen* main = open();
    // Simple mode comes first: there the history opens as a screen of its own, which the navigator
    // can report as current.
    ASSERT_TRUE(
        corvane::testing::awaitTask(main->state().deviceOptions().set(&models::DeviceOptions::simpleMode, true)));
    main->views()->modes().openBoard();
    auto* board = shownScreen<screens::BoardScreen>(navigator);
    ASSERT_TRUE(board);
    // Taken with the board already on top, so a push in either switch would read depth + 1 and a
    // bare pop depth - 1.
    const int depth = navigator->depth();
    board->switchSurface(1);
    auto* rooms = shownScreen<screens::RoomsScreen>(navigator);
    ASSERT_TRUE(rooms);
    EXPECT_EQ(navigator->depth(), depth) << "replaced, not pushed";
    // Index 1 led to the rooms and index 0 leads back. The board is fetched anew, since the first
    // pointer need not outlive its replacement.
    rooms->switchSurface(0);
    auto* again = shownScreen<screens::BoardScreen>(navigator);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->embedded());
    EXPECT_EQ(navigator->depth(), depth);
}

}  // namespace
