/*
 * Checks the pure layout functions for the Send, Clear and emergency buttons, with no widgets
 * involved. One function lays them out as a horizontal bar and another as a vertical column that
 * can scroll when it is too short. A third chooses between bar, column and nothing. The tables
 * give exact rectangles, so a change to a gap, a minimum or a rounding rule shows up as a named
 * case.
 */
#include "widgets/board/actions_geometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane::widgets;

namespace {

using R = std::optional<QRectF>;

// Holds the inputs of one layout call followed by its expected result. An empty optional means
// that the button is not shown or, for the viewport, that nothing scrolls; the content height is
// then 0.
struct ActionsCase {
    const char* name;
    double width, height;
    bool showSend, emergency;
    R send;
    QRectF clear;
    R emergencyRect;
    R viewport;
    double content;
};

void expectCase(const ActionsCase& c, const ActionsGeometry& out) {
    EXPECT_EQ(out.send, c.send);
    EXPECT_EQ(out.clear, c.clear);
    EXPECT_EQ(out.emergency, c.emergencyRect);
    EXPECT_EQ(out.scrollViewport, c.viewport);
    EXPECT_DOUBLE_EQ(out.scrollContentHeight, c.content);
}

}  // namespace

TEST(ActionsGeometry, HorizontalBarAsATable) {
    // Gaps are 8 and the emergency button takes a third of the width, at most 88. At 150 that is
    // 50, leaving (150 − 50 − 16) / 2 = 42 for each of the others. At 300 without Send, Clear gets
    // 300 − 88 − 8 = 204. A negative width gives zero-wide buttons, but the gaps still move them
    // to 8 and 16.
    const ActionsCase cases[] = {
        // 600: emergency 88; (600 − 8 − 96) / 2 = 248 each.
        {"all three",
         600,
         56,
         true,
         true,
         QRectF(0, 0, 248, 56),
         QRectF(256, 0, 248, 56),
         QRectF(512, 0, 88, 56),
         {},
         0},
        // Narrow: the emergency button takes a third.
        {"narrow", 150, 56, true, true, QRectF(0, 0, 42, 56), QRectF(50, 0, 42, 56), QRectF(100, 0, 50, 56), {}, 0},
        {"no send", 300, 56, false, true, {}, QRectF(0, 0, 204, 56), QRectF(212, 0, 88, 56), {}, 0},
        {"clear alone", 300, 56, false, false, {}, QRectF(0, 0, 300, 56), {}, {}, 0},
        {"no width", -20, 56, true, true, QRectF(0, 0, 0, 56), QRectF(8, 0, 0, 56), QRectF(16, 0, 0, 56), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectCase(c, actionsBarLayout(c.width, c.height, c.showSend, c.emergency));
    }
}

TEST(ActionsGeometry, VerticalColumnAsATable) {
    // With no height limit there is nothing to share out, so the buttons take their natural
    // heights of 64, 56 and 90.
    const double inf = std::numeric_limits<double>::infinity();
    // When only Send and Clear scroll, their content is 64 + 8 + 56 = 128 and the viewport is 150
    // − 56 − 8 = 86. When everything scrolls, the emergency button joins the content at y 136,
    // which makes 192. A button's rectangle may thus lie below the viewport's end. A negative
    // height gives a viewport of height 0, yet Clear keeps its 56.
    const ActionsCase cases[] = {
        {"unbounded",
         110,
         inf,
         true,
         true,
         QRectF(0, 0, 110, 64),
         QRectF(0, 72, 110, 56),
         QRectF(0, 136, 110, 90),
         {},
         0},
        // E = clamp(600 − 64 − 56 − 16, 56, 90) = 90; 494 shared.
        {"tall",
         110,
         600,
         true,
         true,
         QRectF(0, 0, 110, 247),
         QRectF(0, 255, 110, 247),
         QRectF(0, 510, 110, 90),
         {},
         0},
        // E = clamp(250 − 136, 56, 90) = 90; 250 − 90 − 16 = 144 ≥ 120: 72 each.
        {"snug", 110, 250, true, true, QRectF(0, 0, 110, 72), QRectF(0, 80, 110, 72), QRectF(0, 160, 110, 90), {}, 0},
        {"no send", 92, 300, false, true, {}, QRectF(0, 0, 92, 202), QRectF(0, 210, 92, 90), {}, 0},
        // E = clamp(200 − 136, 56, 90) = 64; 200 − 64 − 16 = 120: just room for both.
        {"just fits",
         110,
         200,
         true,
         true,
         QRectF(0, 0, 110, 60),
         QRectF(0, 68, 110, 60),
         QRectF(0, 136, 110, 64),
         {},
         0},
        // 150: 150 − 56 − 16 = 78 < 120 and 150 ≥ 112: Send and Clear scroll above the emergency button.
        {"send and clear scroll", 110, 150, true, true, QRectF(0, 0, 110, 64), QRectF(0, 72, 110, 56),
         QRectF(0, 94, 110, 56), QRectF(0, 0, 110, 86), 128},
        {"everything scrolls", 110, 100, true, true, QRectF(0, 0, 110, 64), QRectF(0, 72, 110, 56),
         QRectF(0, 136, 110, 56), QRectF(0, 0, 110, 100), 192},
        {"emergency hidden, short",
         110,
         40,
         true,
         false,
         QRectF(0, 0, 110, 64),
         QRectF(0, 72, 110, 56),
         {},
         QRectF(0, 0, 110, 40),
         128},
        {"emergency hidden, scrolls in full height",
         110,
         100,
         true,
         false,
         QRectF(0, 0, 110, 64),
         QRectF(0, 72, 110, 56),
         {},
         QRectF(0, 0, 110, 100),
         128},
        {"negative height", 110, -5, false, false, {}, QRectF(0, 0, 110, 56), {}, QRectF(0, 0, 110, 0), 56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectCase(c, actionsColumnLayout(c.width, c.height, c.showSend, c.emergency));
    }
}

TEST(ActionsGeometry, PlacementFollowsTheWindow) {
    // The cases vary one flag at a time around the limit: the bar appears when the second flag is
    // set together with the third or the fourth, and the column otherwise. The first flag being
    // set gives no placement here.
    EXPECT_EQ(actionsPlacement(true, true, true, true), ActionsPlacement::none);
    EXPECT_EQ(actionsPlacement(false, true, true, false), ActionsPlacement::bar);
    EXPECT_EQ(actionsPlacement(false, true, false, true), ActionsPlacement::bar);
    EXPECT_EQ(actionsPlacement(false, true, false, false), ActionsPlacement::column);
    EXPECT_EQ(actionsPlacement(false, false, true, true), ActionsPlacement::column);
    EXPECT_EQ(actionsColumnWidth(true), 92);
    EXPECT_EQ(actionsColumnWidth(false), 110);
}
