/*
 * Checks the arithmetic that turns one set of labels into a table of buttons, first helper by
 * helper and then through layoutSetColumn. Items are split into full-width ones and grid runs,
 * runs are sliced into sub-columns, and rows get a one-line or two-line height. layoutSetColumn
 * picks a count between the preferred and the maximum one and goes to smaller fonts when the
 * height is not enough. Widths are given, not measured, so the expected numbers can be worked out
 * by hand.
 */
#include "widgets/board/set_column_geometry.h"

#include "tests/widgets/board/fake_metrics_source.h"

#include <gtest/gtest.h>

using namespace corvane::widgets;
using corvane::widgets::testing::FakeMetricsSource;
using corvane::widgets::testing::FakeSet;
using corvane::widgets::testing::labelsOf;

namespace {

// Entry i of both lists belongs to item i; the hash and the scaler keep their defaults.
GridMetrics metricsOf(const QList<double>& natural, const QList<double>& twoLine) {
    GridMetrics metrics;
    metrics.naturalWidths = natural;
    metrics.twoLineWidths = twoLine;
    return metrics;
}

}  // namespace

TEST(SetColumnGeometry, SplitsFullWidthItemsFromGridRuns) {
    const auto out = _segmentsOf(5, {false, true, false, false, true});
    // Indices keep their order, and a full-width item ends the run before it: 0 stands alone
    // because 1 cuts it off from 2 and 3.
    EXPECT_EQ(out.gridIndices, (QList<int>{0, 2, 3}));
    const QList<Segment> expected{{false, {0}}, {true, {1}}, {false, {2, 3}}, {true, {4}}};
    EXPECT_EQ(out.segments, expected);
    // Flags missing past the list count as not full-width.
    EXPECT_EQ(_segmentsOf(3, {}).segments, (QList<Segment>{{false, {0, 1, 2}}}));
    EXPECT_TRUE(_segmentsOf(0, {true}).segments.isEmpty());
}

TEST(SetColumnGeometry, SlicesRunsFrontLoaded) {
    const QList<int> seven{0, 1, 2, 3, 4, 5, 6};
    // 7 = 3 + 2 + 2: the remainder goes to the first slices. Too few items give fewer slices, not
    // empty ones, and a count of 0 acts as 1.
    EXPECT_EQ(_sliceSegment(seven, 3), (QList<QList<int>>{{0, 1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(_sliceSegment(seven, 1), (QList<QList<int>>{seven}));
    EXPECT_EQ(_sliceSegment({0, 1}, 5), (QList<QList<int>>{{0}, {1}}));
    EXPECT_EQ(_sliceSegment({0, 1}, 0), (QList<QList<int>>{{0, 1}}));
    EXPECT_TRUE(_sliceSegment({}, 3).isEmpty());
}

TEST(SetColumnGeometry, BoundsSubColumnsByCellWidthLookAndCount) {
    struct Case {
        const char* name;
        int items;
        double twoLine;
        bool allowMany;
        double width;
        // The maximum count, then the preferred one, which the maximum caps: a width of 300 would
        // prefer ceil(308 / 268) = 2, but only 1 fits.
        ColumnBounds expected;
    };
    const Case cases[] = {
        // C = ceil(100.2) + 19 = 120; fit = floor(508 / 128) = 3, capped at 2 items; preferred ceil(508 / 268) = 2.
        {"two items", 2, 100.2, true, 500, {2, 2}},
        // C = 69; fit = floor(1008 / 77) = 13, capped at 10; preferred 4.
        {"many narrow", 10, 50, true, 1000, {10, 4}},
        {"touch look", 10, 50, false, 1000, {3, 1}},
        // The cell is never wider than the column.
        {"cell wider than column", 4, 900, true, 300, {1, 1}},
        {"no grid items", 0, 0, true, 1000, {1, 1}},
        {"zero width", 4, 50, true, 0, {1, 1}},
        {"negative width", 4, 50, true, -400, {1, 1}},
        {"infinite width", 4, 50, true, std::numeric_limits<double>::infinity(), {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> grid;
        for (int i = 0; i < c.items; ++i) grid.append(i);
        const auto metrics = metricsOf(QList<double>(c.items, 40), QList<double>(c.items, c.twoLine));
        EXPECT_EQ(_columnBounds(grid, c.allowMany, metrics, c.width), c.expected);
    }
}

TEST(SetColumnGeometry, RowHeightsFollowTheLookAndScaler) {
    EXPECT_EQ(_oneLineHeight(false), 56);
    EXPECT_EQ(_oneLineHeight(true), 44);
    EXPECT_EQ(_twoLineHeight(1.0, false), 69);  // ceil(22 × 2.3) + 18
    EXPECT_EQ(_twoLineHeight(1.0, true), 55);   // ceil(16 × 2.3) + 18
    EXPECT_EQ(_twoLineHeight(2.0, false), 120);
    EXPECT_EQ(_twoLineHeight(0.5, false), 56);  // never below one line
}

TEST(SetColumnGeometry, GridRowsTakeTwoLinesOnlyWhereALabelIsTooWide) {
    // Two sub-columns of 100: text width 82.
    const auto metrics = metricsOf({50, 90, 50, 50, 50}, {50, 50, 50, 50, 50});
    // Item 1 is 90 wide, more than 82, so its whole row grows to 69, item 4 beside it included.
    // The last row holds item 2 alone.
    const auto grid = _gridSegment(metrics, {0, 1, 2, 3, 4}, 2, 208, 69, 56);
    EXPECT_EQ(grid.cols, (QList<QList<int>>{{0, 1, 2}, {3, 4}}));
    EXPECT_EQ(grid.rowHeights, (QList<double>{56, 69, 56}));
    EXPECT_EQ(grid.rowCounts, (QList<int>{2, 2, 1}));
    const QList<Segment> segments{{false, {0, 1, 2, 3, 4}}};
    EXPECT_EQ(_setContentHeight(metrics, 2, segments, 208, 69, 56), 56 + 69 + 56 + 16);
}

namespace {

// An empty set means a width of 50 for each label; an empty someButtons leaves only the count and
// the bounds of the rectangles checked.
struct ColumnCase {
    const char* name;
    FakeSet set;
    int count;
    QList<bool> fullWidth;
    double width;
    double height;
    bool touch;
    int subColumns;
    bool fits;
    int fontSize;
    double contentHeight;
    QList<QRectF> someButtons;  // the first buttons, in order
};

}  // namespace

TEST(SetColumnGeometry, LaysOutOneSetAsATable) {
    const double inf = kUnbounded;
    // When nothing fits, the font ends at 12, or at 14 with the touch look. At width 0 no text
    // fits on one line, so rows are 69 high.
    const ColumnCase cases[] = {
        {"only full-width items, one too wide for one line",
         {{50, 300, 80}, {}, 0, 0},
         3,
         {true, true, true},
         200,
         500,
         false,
         1,
         true,
         14,
         56 + 8 + 69 + 8 + 56,
         {QRectF(0, 0, 200, 56), QRectF(0, 64, 200, 69), QRectF(0, 141, 200, 56)}},
        {"seven items in three sub-columns, 3, 2, 2",
         {},
         7,
         {},
         316,
         200,
         false,
         3,
         true,
         14,
         3 * 56 + 16,
         {QRectF(0, 0, 100, 56), QRectF(0, 64, 100, 56), QRectF(0, 128, 100, 56), QRectF(108, 0, 100, 56),
          QRectF(108, 64, 100, 56), QRectF(216, 0, 100, 56), QRectF(216, 64, 100, 56)}},
        {"unbounded height takes the preferred count", {}, 7, {}, 316, inf, false, 2, true, 14, 4 * 56 + 24, {}},
        {"touch look stays at three and prefers one", {}, 7, {}, 316, inf, true, 1, true, 18, 7 * 56 + 48, {}},
        {"touch look never above three", {}, 12, {}, 1200, 100, true, 3, false, 14, 4 * 56 + 24, {}},
        // At 14 the cell (84 + 19) allows two sub-columns; at 13 (78 + 19) three, which fit.
        {"font steps down until it fits",
         {QList<double>(6, 50), QList<double>(6, 84), 0, 0},
         6,
         {},
         316,
         150,
         false,
         3,
         true,
         13,
         2 * 56 + 8,
         {}},
        {"nothing fits even at the smallest font: maximum, scrolls",
         {},
         7,
         {},
         316,
         50,
         false,
         4,
         false,
         12,
         2 * 56 + 8,
         {}},
        {"zero width", {}, 3, {}, 0, 100, false, 1, false, 12, 3 * 69 + 16, {QRectF(0, 0, 0, 69)}},
        {"negative height scrolls", {}, 2, {}, 100, -50, false, 1, false, 12, 56 + 8 + 56, {}},
    };
    // Seven items at 316 × 200 prefer 2 sub-columns, but four rows need 4 × 56 + 24 = 248; with 3
    // they need 184 and fit, so the font stays at 14. In the step-down case two sub-columns need
    // 184 of 150; at 13 the cell is 97, floor(324 / 105) = 3, and two rows need 120.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMetricsSource source;
        source.touch = c.touch;
        source.sets.insert(0, c.set);
        SetColumnInput input;
        input.labels = labelsOf(c.count);
        input.fullWidth = c.fullWidth;
        input.width = c.width;
        input.height = c.height;
        const auto out = layoutSetColumn(0, input, source);
        EXPECT_EQ(out.subColumns, c.subColumns);
        EXPECT_EQ(out.fits, c.fits);
        EXPECT_EQ(out.fontSize, c.fontSize);
        EXPECT_DOUBLE_EQ(out.contentHeight, c.contentHeight);
        ASSERT_EQ(out.buttons.size(), c.count);
        for (qsizetype i = 0; i < c.someButtons.size(); ++i)
            EXPECT_EQ(out.buttons[i], c.someButtons[i]) << "button " << i;
        for (const auto& rect : out.buttons) {
            EXPECT_GE(rect.width(), 0);
            // The bottom of a QRectF is y plus height, so the slack is for floating-point error
            // alone.
            EXPECT_LE(rect.bottom(), out.contentHeight + 1e-9);
        }
    }
}

TEST(SetColumnGeometry, ASetWithoutLabelsIsNothingAndDemandsNothing) {
    FakeMetricsSource source;
    SetColumnInput input;
    input.width = 300;
    input.height = 300;
    EXPECT_TRUE(layoutSetColumn(0, input, source).buttons.isEmpty());
    EXPECT_EQ(_demandForSet(0, input, source), 0);
    EXPECT_EQ(_heightFloorForSet(0, input, source), 0);
    // Without labels the smaller fonts are not even tried.
    EXPECT_EQ(source.stepDowns, 0);
}

TEST(SetColumnGeometry, DemandIsAtThePreferredCountAndFloorAtTheMaximum) {
    FakeMetricsSource source;
    SetColumnInput input;
    input.labels = labelsOf(4);
    input.width = 200;  // cell 69: two fit; preferred one
    // One preferred sub-column has four rows and three gaps. The maximum is floor(208 / 77) = 2,
    // which halves the rows for the floor. Compact swaps 56 for 44.
    EXPECT_EQ(_demandForSet(0, input, source), 4 * 56 + 24);
    EXPECT_EQ(_heightFloorForSet(0, input, source), 2 * 56 + 8);
    input.compact = true;
    EXPECT_EQ(_demandForSet(0, input, source), 4 * 44 + 24);
}
