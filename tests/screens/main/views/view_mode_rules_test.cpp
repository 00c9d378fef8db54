// The arithmetic of the views: order, pre-build delays, toggle sizes by window,
// header swipes and the history pane's bounds.

#include "screens/main/views/view_mode_rules.h"

#include <gtest/gtest.h>

using namespace corvane::screens;
using corvane::models::MainView;

// The first delay is 2500 ms and each following view waits 800 ms more, so history comes at 2500 +
// 3 * 800 = 4900. The spacing keeps the builds from falling together.
TEST(ViewModeRules, PrebuildDelaysFollowTheLikelyNextViews) {
    EXPECT_EQ(prebuildDelay(MainView::plan).count(), 2500);
    EXPECT_EQ(prebuildDelay(MainView::list).count(), 3300);
    EXPECT_EQ(prebuildDelay(MainView::cards).count(), 4100);
    EXPECT_EQ(prebuildDelay(MainView::history).count(), 4900);
    EXPECT_EQ(prebuildDelay(MainView::classic).count(), 5700);
    // viewAt and viewIndex must undo each other for all five views, since pages are found by
    // index.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(viewIndex(viewAt(i)), i);
    // An index past the end gives the last view.
    EXPECT_EQ(viewAt(9), MainView::cards);
    EXPECT_EQ(viewWord(MainView::plan), "Floor plan");
}

TEST(ViewModeRules, ToggleSizesByWindow) {
    struct Case {
        QSizeF window;
        bool word;
        int icon;
        int minWidth;
        int minHeight;
    };
    // The word goes at 1199 wide, the minimum width falls to 36 at 799 and the icon to 20 at 639.
    // A height of 399 overrides the width: 900 wide would otherwise keep the larger icon, but gets
    // 14 and no minimum size.
    const Case cases[] = {
        {{1200, 800}, true, 22, 44, 26}, {{1199, 800}, false, 22, 44, 26}, {{799, 800}, false, 22, 36, 26},
        {{639, 800}, false, 20, 36, 26}, {{900, 399}, false, 14, 0, 0},
    };
    for (const Case& c : cases) {
        const ToggleMetrics m = toggleMetrics(c.window);
        EXPECT_EQ(m.showsWord, c.word) << c.window.width();
        EXPECT_EQ(m.iconPixelSize, c.icon) << c.window.width();
        EXPECT_EQ(m.minWidth, c.minWidth) << c.window.width();
        EXPECT_EQ(m.minHeight, c.minHeight) << c.window.width();
    }
    // A width of 600 is just enough. The second argument hides the toggle whatever the window's
    // size.
    EXPECT_TRUE(toggleShown({600, 400}, false));
    EXPECT_FALSE(toggleShown({599, 400}, false));
    EXPECT_FALSE(toggleShown({1600, 900}, true));
}

// A negative velocity is a leftward swipe and leads to the next view, a positive one to the view
// before. The limit of 250 px/s is itself fast enough, and an empty result means that the view
// stays.
TEST(ViewModeRules, HeaderSwipeMovesOneViewOnlyWhenFastAndOffTheToggle) {
    struct Case {
        const char* what;
        MainView from;
        double velocity;
        bool fromToggle;
        bool simple;
        std::optional<MainView> want;
    };
    const Case cases[] = {
        {"leftward goes on", MainView::plan, -300, false, false, MainView::list},
        {"rightward goes back", MainView::plan, 300, false, false, MainView::classic},
        {"slower than 250 px/s", MainView::plan, -249, false, false, std::nullopt},
        {"exactly 250 px/s", MainView::plan, -250, false, false, MainView::list},
        {"began on the toggle", MainView::plan, -900, true, false, std::nullopt},
        {"before classic", MainView::classic, 900, false, false, std::nullopt},
        {"after cards", MainView::cards, -900, false, false, std::nullopt},
        {"simple mode", MainView::classic, -900, false, true, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(swipeTarget(c.from, c.velocity, c.fromToggle, c.simple), c.want) << c.what;
}

TEST(ViewModeRules, HistoryPaneFitsAndStaysWithinItsBounds) {
    // Both limits count as fitting: 1000 wide and 500 high. Being short of either one is enough to
    // refuse the pane.
    EXPECT_TRUE(historyPaneFits({1000, 500}));
    EXPECT_FALSE(historyPaneFits({999, 800}));
    EXPECT_FALSE(historyPaneFits({1400, 499}));
    // The pane shows only with its flag set, in a window where it fits, and beside a view other
    // than history.
    EXPECT_FALSE(historyPaneOn(true, {1400, 800}, MainView::history));
    EXPECT_TRUE(historyPaneOn(true, {1400, 800}, MainView::plan));
    EXPECT_FALSE(historyPaneOn(false, {1400, 800}, MainView::plan));
    // The width is held between 260 and half the window, so 9000 in a window 1200 wide becomes
    // 600.
    EXPECT_EQ(historyPaneSpan(9000, {1200, 800}), 600);
    EXPECT_EQ(historyPaneSpan(10, {1200, 800}), 260);
    EXPECT_EQ(historyPaneSpan(340, {1200, 800}), 340);
    // Dragging left widens.
    EXPECT_EQ(draggedPaneWidth(340, -40, {1200, 800}), 380);
    // 340 - 200 would be 140, which is raised to the lower bound of 260.
    EXPECT_EQ(draggedPaneWidth(340, 200, {1200, 800}), 260);
    // The second argument tells whether the band is on the main screen. Classic closes the picker
    // only without it, history closes it either way, and the plan leaves it open.
    EXPECT_TRUE(switchClosesPicker(MainView::classic, false));
    EXPECT_FALSE(switchClosesPicker(MainView::classic, true));
    EXPECT_TRUE(switchClosesPicker(MainView::history, true));
    EXPECT_FALSE(switchClosesPicker(MainView::plan, false));
}
