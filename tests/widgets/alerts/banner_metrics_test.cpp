/*
 * Checks the plain calculations behind the banners and the quick-reply grid: sizes by window
 * class, when acknowledging is offered, how full the countdown bar is, and how buttons share a
 * width. No widget is created, and the tables put their rows on and around the limits.
 */
#include "widgets/alerts/banner_metrics.h"
#include "widgets/alerts/quick_reply_grid.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane::widgets;

TEST(BannerMetrics, SizesBySizeClass) {
    struct Row {
        QSizeF window;
        bool isShort, narrow;
        double classicHeight, otherHeight;
        int font, lines, hint;
    };
    // A window 600 wide is no longer narrow and one 500 high no longer short, while half a pixel
    // less is both. Where both apply, short decides the sizes.
    const Row rows[] = {
        {{1200, 800}, false, false, 140, 70, 44, 2, 20}, {{1000, 450}, true, false, 40.8, 40.8, 24, 1, 14},
        {{550, 800}, false, true, 84, 84, 30, 2, 14},    {{550, 450}, true, true, 40.8, 40.8, 24, 1, 14},
        {{600, 500}, false, false, 140, 70, 44, 2, 20},  {{599.5, 499.5}, true, true, 40.8, 40.8, 24, 1, 14},
    };
    for (const Row& r : rows) {
        const ScreenClass c = ScreenClass::of(r.window);
        EXPECT_EQ(c.isShort, r.isShort) << r.window.width();
        EXPECT_EQ(c.narrow, r.narrow) << r.window.width();
        EXPECT_DOUBLE_EQ(bannerHeight(c, true), r.classicHeight);
        EXPECT_DOUBLE_EQ(bannerHeight(c, false), r.otherHeight);
        EXPECT_EQ(bannerFontSize(c), r.font);
        EXPECT_EQ(bannerMaxLines(c), r.lines);
        EXPECT_EQ(bannerHintSize(c), r.hint);
    }
}

TEST(BannerMetrics, AcknowledgeOfferedAndCountdownFill) {
    EXPECT_TRUE(acknowledgeOffered(true, false, false));
    EXPECT_TRUE(acknowledgeOffered(false, true, false));
    EXPECT_TRUE(acknowledgeOffered(false, false, true));
    EXPECT_FALSE(acknowledgeOffered(false, false, false)) << "the quick-reply grid answers instead";

    EXPECT_DOUBLE_EQ(countdownFill(0), 1);
    EXPECT_DOUBLE_EQ(countdownFill(0.25), 0.75);
    EXPECT_DOUBLE_EQ(countdownFill(1), 0);
    EXPECT_DOUBLE_EQ(countdownFill(-3), 1);
    EXPECT_DOUBLE_EQ(countdownFill(7), 0);
    // NaN compares false with everything, so a plain clamp would let it through. The bar is
    // expected to be full.
    EXPECT_DOUBLE_EQ(countdownFill(std::numeric_limits<double>::quiet_NaN()), 1);
}

TEST(QuickReplyGridGeometry, ColumnsAndWidths) {
    struct Row {
        double width;
        int labels;
        int columns;
        double buttonWidth;
    };
    // Buttons are at least 230 wide with gaps of 8, so two columns need 468. A width of 700 gives
    // (700 - 8) / 2 = 346, as three columns would leave only 228 each. There are never more
    // columns than labels, but always at least one, even for no labels or no width.
    const Row rows[] = {
        {700, 6, 2, 346}, {1000, 5, 4, 244}, {100, 6, 1, 100}, {1000, 2, 2, 496}, {230, 3, 1, 230},
        {467, 3, 1, 467}, {468, 3, 2, 230},  {476, 3, 2, 234}, {0, 3, 1, 0},      {1000, 0, 1, 1000},
    };
    for (const Row& r : rows) {
        const QuickReplyGridGeometry g = quickReplyGridGeometry(r.width, r.labels);
        EXPECT_EQ(g.columns, r.columns) << r.width << " " << r.labels;
        EXPECT_DOUBLE_EQ(g.buttonWidth, r.buttonWidth) << r.width << " " << r.labels;
    }
}
