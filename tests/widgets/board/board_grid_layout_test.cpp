/*
 * Lays out boards through a BoardGridLayout on real Qt widgets and compares button rectangles,
 * panes and visibility with the grid it computes. Label widths come from a fake source, so the
 * expected pixels can be worked out by hand. Tests fill a Host, resize it and read the result
 * back; Host activates the layout itself, so no event loop has to run. A test that calls the
 * layout directly must activate it before looking.
 */
#include "widgets/board/board_grid_layout.h"

#include "tests/widgets/board/fake_metrics_source.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QWheelEvent>

using namespace corvane::widgets;
using corvane::models::LayoutPreset;
using corvane::widgets::testing::FakeMetricsSource;
using corvane::widgets::testing::labelsOf;

namespace {

// A host widget with the board layout and one push button per label, inside a
// shown window (a child is not bound to the offscreen screen's size).
struct Host {
    // Declared before window so that it is destroyed after it: window takes widget along as its
    // child, and the layout was given this source.
    FakeMetricsSource source;
    QWidget window;
    QWidget& widget = *new QWidget(&window);
    BoardGridLayout* layout = new BoardGridLayout(source, &widget);

    // The layout gets the board first, then a button for each slot that has none. A filled slot
    // keeps its button and the old text, even if a second board has another label there.
    void setBoard(const BoardGridInput& input) {
        layout->setBoard(input);
        for (int s = 0; s < input.sets.size(); ++s)
            for (int i = 0; i < input.sets[s].labels.size(); ++i)
                if (!layout->button(s, i)) layout->setButton(s, i, new QPushButton(input.sets[s].labels[i], &widget));
    }
    void resize(int w, int h) {
        if (!window.isVisible()) window.show();
        widget.resize(w, h);
        layout->activate();
    }
    // A button's rectangle in the host's coordinates.
    QRect rectOf(int set, int item) const {
        // The mapping runs through whatever parents lie between the button and widget, so a pane's
        // scroll offset shows in the result.
        auto* button = layout->button(set, item);
        return QRect(button->mapTo(&widget, QPoint(0, 0)), button->size());
    }
};

BoardGridInput threeSets() {
    BoardGridInput input;
    for (int s = 0; s < 3; ++s) input.sets.append(BoardSetInput{labelsOf(4), {}, 1});
    return input;
}

}  // namespace

TEST(BoardGridLayout, PlacesEveryButtonWhereTheGridSays) {
    Host host;
    host.setBoard(threeSets());
    // Three columns of 100 and two gaps of 8: set 1 starts at x = 108, and its item 2 at y = 2 ×
    // (56 + 8) = 128.
    host.resize(316, 600);
    const auto& geometry = host.layout->boardGeometry();
    ASSERT_EQ(geometry.regions.size(), 3);
    ASSERT_EQ(host.layout->panes().size(), 3);
    for (const auto& region : geometry.regions) {
        for (const auto& b : region.buttons) {
            SCOPED_TRACE(QStringLiteral("%1/%2").arg(b.set).arg(b.item).toStdString());
            EXPECT_EQ(host.rectOf(b.set, b.item), snappedRect(b.rect.translated(region.viewport.topLeft())));
            EXPECT_FALSE(host.layout->button(b.set, b.item)->isHidden());
        }
    }
    // Columns 100 wide, 8 apart; one sub-column of four 56-high buttons.
    EXPECT_EQ(host.rectOf(1, 2), QRect(108, 128, 100, 56));
    // The same size again reuses the grid.
    const int computed = host.layout->computations();
    // Forces a new layout pass, yet with board and size unchanged the counter must stand still.
    host.layout->invalidate();
    host.layout->activate();
    EXPECT_EQ(host.layout->computations(), computed);
    host.resize(400, 600);
    EXPECT_EQ(host.layout->computations(), computed + 1);
}

TEST(BoardGridLayout, ScrollsARegionWhoseContentIsTaller) {
    Host host;
    BoardGridInput input;
    input.sets = {BoardSetInput{labelsOf(10), {}, 1}};
    host.setBoard(input);
    host.resize(100, 200);  // one sub-column: 10 × 56 + 72 = 632 high
    auto* pane = host.layout->panes().value(0);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->maximumOffset(), 632 - 200);
    EXPECT_TRUE(pane->scrollBar()->isVisibleTo(&host.widget));
    const QRect before = host.rectOf(0, 3);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane, &wheel);
    EXPECT_EQ(pane->offset(), BoardScrollPane::kWheelStep);
    EXPECT_EQ(host.rectOf(0, 3), before.translated(0, -BoardScrollPane::kWheelStep));
    // Touch scrolling asks for the range and moves the content.
    QScrollPrepareEvent prepare(QPointF(10, 10));
    QApplication::sendEvent(pane, &prepare);
    EXPECT_TRUE(prepare.isAccepted());
    EXPECT_EQ(prepare.contentPosRange(), QRectF(0, 0, 0, 632 - 200));
    EXPECT_EQ(prepare.contentPos(), QPointF(0, BoardScrollPane::kWheelStep));
    // The content position is absolute: the offset becomes 100, not 100 on top of the wheel step.
    QScrollEvent scroll(QPointF(0, 100), QPointF(), QScrollEvent::ScrollUpdated);
    QApplication::sendEvent(pane, &scroll);
    EXPECT_EQ(pane->offset(), 100);
    pane->setOffset(100000);
    EXPECT_EQ(pane->offset(), 632 - 200);
    // Tall enough: no scrolling.
    host.resize(100, 700);
    // The offset stood at its end, 432. Now all 632 fit, so it has to fall back to 0 with the
    // maximum, or the first button would stay above the top edge.
    EXPECT_EQ(pane->maximumOffset(), 0);
    EXPECT_FALSE(pane->scrollBar()->isVisibleTo(&host.widget));
    EXPECT_EQ(host.rectOf(0, 0).top(), 0);
}

TEST(BoardGridLayout, HoldKeepsTheLastLayoutUntilReleased) {
    Host host;
    host.setBoard(threeSets());
    host.resize(316, 600);
    const QRect held = host.rectOf(2, 0);
    host.layout->setHold(true);
    host.resize(640, 600);
    EXPECT_EQ(host.rectOf(2, 0), held);
    // A new board while held: laid out at the held size.
    BoardGridInput two;
    // At the held 316 each of two sets gets (316 - 8) / 2 = 154, so the second starts at 162. Its
    // buttons exist from the first board.
    two.sets = {BoardSetInput{labelsOf(4), {}, 1}, BoardSetInput{labelsOf(4), {}, 1}};
    host.layout->setBoard(two);
    host.layout->activate();
    EXPECT_EQ(host.rectOf(1, 0), QRect(162, 0, 154, 56));
    EXPECT_TRUE(host.layout->button(2, 0)->isHidden());
    host.layout->setHold(true);  // unchanged: nothing to do
    host.layout->setHold(false);
    // Each set now has (640 - 8) / 2 = 316, split into two sub-columns of 154. Set 1 starts at
    // 324, and its item 2 heads the second sub-column at 324 + 154 + 8 = 486.
    host.layout->activate();
    // 316 wide now: two sub-columns.
    EXPECT_EQ(host.rectOf(1, 0), QRect(324, 0, 154, 56));
    EXPECT_EQ(host.rectOf(1, 2), QRect(486, 0, 154, 56));
}

TEST(BoardGridLayout, HidesButtonsTheGridDoesNotPlace) {
    Host host;
    BoardGridInput input = threeSets();
    input.preset = LayoutPreset::dynamicFlow;
    // Steps count sets from 0: step 1 shows set 1 alone.
    input.dynamicStep = 1;
    host.setBoard(input);
    host.resize(400, 400);
    EXPECT_TRUE(host.layout->button(0, 0)->isHidden());
    EXPECT_FALSE(host.layout->button(1, 0)->isHidden());
    EXPECT_TRUE(host.layout->button(2, 3)->isHidden());
    ASSERT_EQ(host.layout->panes().size(), 1);
    // The next step reuses the pane and the buttons.
    input.dynamicStep = 2;
    host.layout->setBoard(input);
    host.layout->activate();
    EXPECT_TRUE(host.layout->button(1, 0)->isHidden());
    EXPECT_FALSE(host.layout->button(2, 0)->isHidden());
    // No sets: nothing shown, no panes.
    host.layout->setBoard({});
    host.layout->activate();
    EXPECT_TRUE(host.layout->boardGeometry().noButtons);
    EXPECT_TRUE(host.layout->panes().isEmpty());
    EXPECT_TRUE(host.layout->button(2, 0)->isHidden());
}

TEST(BoardGridLayout, AHostileBoardLaysOutWithinTheCaps) {
    Host host;
    BoardGridInput input;
    // The last field is huge in set 0 and negative in the others. How many buttons are dropped
    // depends on the labels, so the number must be the same at each size below.
    for (int s = 0; s < 5; ++s) input.sets.append(BoardSetInput{labelsOf(1000), {}, s ? -5 : 1'000'000'000'000});
    host.setBoard(input);
    for (QSize size : {QSize(0, 0), QSize(1, 1), QSize(1200, 800), QSize(20000, 20)}) {
        host.resize(size.width(), size.height());
        EXPECT_EQ(host.layout->boardGeometry().droppedButtons, 5000 - kMaxBoardButtons);
    }
    EXPECT_TRUE(host.layout->button(4, 999)->isHidden());
    EXPECT_FALSE(host.layout->button(0, 0)->isHidden());
}
