/*
 * Checks the geometry of the whole button board for each layout preset, using a fake source of
 * text metrics so that the numbers do not depend on fonts. The input lists the sets with labels,
 * full-width flags and a weight; the result is a list of regions, each with a viewport and the
 * button rectangles inside it. Tables pin down how width and height are shared out, and later
 * tests cover merged rows, extreme sizes and the caps on sets and buttons. The last one checks how
 * the input is built from a board.
 */
#include "widgets/board/board_grid_geometry.h"

#include "tests/widgets/board/fake_metrics_source.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane::widgets;
using corvane::models::LayoutPreset;
using corvane::widgets::testing::FakeMetricsSource;
using corvane::widgets::testing::FakeSet;
using corvane::widgets::testing::labelsOf;

namespace {

// The weight defaults to 1 and the full-width list may be shorter than the labels; buttons without
// a flag are laid out as ordinary ones.
BoardSetInput setOf(int count, qint64 size = 1, QList<bool> fullWidth = {}) {
    return BoardSetInput{labelsOf(count), std::move(fullWidth), size};
}

// Collects the viewports in region order, so a single comparison covers their number, order and
// position.
QList<QRectF> viewports(const BoardGridGeometry& geometry) {
    QList<QRectF> out;
    for (const auto& region : geometry.regions) out.append(region.viewport);
    return out;
}

// Sets are identified by index. In the expected region sets, -1 stands for a region that merges
// several sets, and a set without labels has no entry.
struct BoardCase {
    const char* name;
    LayoutPreset preset;
    QList<BoardSetInput> sets;
    QList<FakeSet> metrics;  // per set; defaults when shorter
    QSizeF size;
    int dynamicStep;
    bool noButtons;
    QList<QRectF> viewports;
    QList<int> regionSets;
};

}  // namespace

TEST(BoardGridGeometry, PlacesColumnsForEveryPresetAsATable) {
    // The third value is the least width the set may get, which the classic cases use as its
    // floor.
    const FakeSet floor120{{}, {}, 120, 0};
    const FakeSet floor150{{}, {}, 150, 0};
    // With floors, 436 − 16 = 420 would give the first column 105 by weight; it is raised to 120
    // and the other 300 split into 200 and 100. In the short column two gaps need 16 of the 10
    // pixels, so the heights become 0 while the offsets stay 0, 8 and 16. Steps of the dynamic
    // flow count only sets that have labels, so step 1 shows set 2, and a step outside the range
    // goes to the nearest end.
    const BoardCase cases[] = {
        {"no sets", LayoutPreset::classic, {}, {}, {800, 600}, 0, true, {}, {}},
        {"arranged without sets", LayoutPreset::twoColumn, {}, {}, {800, 600}, 0, true, {}, {}},
        // 416 after the gaps, by weight 1:2:1.
        {"classic by weight",
         LayoutPreset::classic,
         {setOf(3), setOf(3, 2), setOf(3)},
         {},
         {432, 500},
         0,
         false,
         {QRectF(0, 0, 104, 500), QRectF(112, 0, 208, 500), QRectF(328, 0, 104, 500)},
         {0, 1, 2}},
        // The first column keeps its floor; the others share the rest 2:1.
        {"classic keeps floors",
         LayoutPreset::classic,
         {setOf(3), setOf(3, 2), setOf(3)},
         {floor120},
         {436, 500},
         0,
         false,
         {QRectF(0, 0, 120, 500), QRectF(128, 0, 200, 500), QRectF(336, 0, 100, 500)},
         {0, 1, 2}},
        // Floors are capped at an equal share of 300.
        {"classic caps floors at an equal share",
         LayoutPreset::classic,
         {setOf(3), setOf(3), setOf(3)},
         {floor150, floor150, floor150},
         {316, 500},
         0,
         false,
         {QRectF(0, 0, 100, 500), QRectF(108, 0, 100, 500), QRectF(216, 0, 100, 500)},
         {0, 1, 2}},
        // A set without labels keeps its width but has no buttons.
        {"classic with an empty set",
         LayoutPreset::classic,
         {setOf(3), setOf(0), setOf(3)},
         {},
         {316, 500},
         0,
         false,
         {QRectF(0, 0, 100, 500), QRectF(216, 0, 100, 500)},
         {0, 2}},
        // Demands 248, floors 120 in 392: each gets 120 + 76.
        {"two columns stack two sets each",
         LayoutPreset::twoColumn,
         {setOf(4), setOf(4), setOf(4), setOf(4)},
         {},
         {408, 400},
         0,
         false,
         {QRectF(0, 0, 200, 196), QRectF(0, 204, 200, 196), QRectF(208, 0, 200, 196), QRectF(208, 204, 200, 196)},
         {0, 1, 2, 3}},
        {"stacked sets without labels drop out",
         LayoutPreset::stacked,
         {setOf(4), setOf(0), setOf(0)},
         {},
         {300, 400},
         0,
         false,
         {QRectF(0, 0, 300, 400)},
         {0}},
        {"a column too short for its gaps",
         LayoutPreset::stacked,
         {setOf(4), setOf(4), setOf(4)},
         {},
         {300, 10},
         0,
         false,
         {QRectF(0, 0, 300, 0), QRectF(0, 8, 300, 0), QRectF(0, 16, 300, 0)},
         {0, 1, 2}},
        {"big grid is one merged region",
         LayoutPreset::bigGrid,
         {setOf(5), setOf(3)},
         {},
         {416, 300},
         0,
         false,
         {QRectF(0, 0, 416, 300)},
         {-1}},
        {"dynamic flow shows the current step",
         LayoutPreset::dynamicFlow,
         {setOf(2), setOf(0), setOf(3)},
         {},
         {400, 300},
         1,
         false,
         {QRectF(0, 0, 400, 300)},
         {2}},
        {"dynamic flow clamps the step",
         LayoutPreset::dynamicFlow,
         {setOf(2), setOf(0), setOf(3)},
         {},
         {400, 300},
         99,
         false,
         {QRectF(0, 0, 400, 300)},
         {2}},
        {"dynamic flow clamps a negative step",
         LayoutPreset::dynamicFlow,
         {setOf(2), setOf(3)},
         {},
         {400, 300},
         -3,
         false,
         {QRectF(0, 0, 400, 300)},
         {0}},
        {"dynamic flow without labels",
         LayoutPreset::dynamicFlow,
         {setOf(0), setOf(0)},
         {},
         {400, 300},
         0,
         true,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMetricsSource source;
        // Only the listed sets get their own metrics; the rest use the defaults of the fake
        // source.
        for (int i = 0; i < c.metrics.size(); ++i) source.sets.insert(i, c.metrics[i]);
        BoardGridInput input;
        input.preset = c.preset;
        input.sets = c.sets;
        input.dynamicStep = c.dynamicStep;
        const auto geometry = layoutBoardGrid(input, c.size, source);
        EXPECT_EQ(geometry.noButtons, c.noButtons);
        EXPECT_EQ(viewports(geometry), c.viewports);
        // Gathered separately from the viewports so that a region in the right place but for the
        // wrong set is still caught.
        QList<int> sets;
        for (const auto& region : geometry.regions) sets.append(region.setIndex);
        EXPECT_EQ(sets, c.regionSets);
    }
}

TEST(BoardGridGeometry, MergedGridRowsCloseAtFourOrAtAFullWidthButton) {
    FakeMetricsSource source;
    BoardGridInput input;
    input.preset = LayoutPreset::bigGrid;
    // The third button of the first set is full width, so the two before it close their row early
    // and share it at (416 − 8) / 2 = 204 each.
    input.sets = {setOf(5, 1, {false, false, true}), setOf(3)};
    const auto geometry = layoutBoardGrid(input, {416, 100}, source);
    ASSERT_EQ(geometry.regions.size(), 1);
    const auto& region = geometry.regions.first();
    struct Expected {
        int set, item;
        QRectF rect;
    };
    // After the full-width row the next four buttons fill a row at (416 − 3 × 8) / 4 = 98 each,
    // and that row runs across the border between the two sets. The one left over stretches to the
    // full 416.
    const Expected expected[] = {
        {0, 0, QRectF(0, 0, 204, 56)},    {0, 1, QRectF(212, 0, 204, 56)},  {0, 2, QRectF(0, 64, 416, 56)},
        {0, 3, QRectF(0, 128, 98, 56)},   {0, 4, QRectF(106, 128, 98, 56)}, {1, 0, QRectF(212, 128, 98, 56)},
        {1, 1, QRectF(318, 128, 98, 56)}, {1, 2, QRectF(0, 192, 416, 56)},
    };
    // The sizes must match before the loop indexes the region's buttons, so a mismatch stops the
    // test.
    ASSERT_EQ(region.buttons.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(region.buttons[i].set, expected[i].set);
        EXPECT_EQ(region.buttons[i].item, expected[i].item);
        EXPECT_EQ(region.buttons[i].rect, expected[i].rect);
    }
    // Four rows of 56 and three gaps of 8 make 248, more than the 100 available, so the region
    // scrolls.
    EXPECT_EQ(region.contentHeight, 248);
    EXPECT_TRUE(region.scrolls());
}

TEST(BoardGridGeometry, StackedSetsGetTheirShareAndLayOutInsideIt) {
    FakeMetricsSource source;
    BoardGridInput input;
    input.preset = LayoutPreset::twoColumn;
    input.sets = {setOf(4), setOf(4), setOf(4), setOf(4)};
    const auto geometry = layoutBoardGrid(input, {408, 400}, source);
    ASSERT_EQ(geometry.regions.size(), 4);
    // 196 high: one sub-column (248) does not fit, two (120) do.
    EXPECT_EQ(geometry.regions[0].subColumns, 2);
    EXPECT_FALSE(geometry.regions[0].scrolls());
    // An unbounded height: every set at its demand.
    const auto unbounded = layoutBoardGrid(input, {408, std::numeric_limits<double>::infinity()}, source);
    ASSERT_EQ(unbounded.regions.size(), 4);
    // The set above takes its full 248 and a gap of 8, which puts this one at 256.
    EXPECT_EQ(unbounded.regions[1].viewport, QRectF(0, 256, 200, 248));
    EXPECT_EQ(unbounded.regions[1].subColumns, 1);
}

TEST(BoardGridGeometry, HostileSizesLayOutWithoutCrashOrHang) {
    FakeMetricsSource source;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 300 sets alternate between 3 and 400 labels, and their weights mix a negative value with the
    // largest 64-bit one, so adding up weights must not overflow.
    BoardGridInput huge;
    for (int i = 0; i < 300; ++i)
        huge.sets.append(setOf(i % 2 ? 400 : 3, i % 3 ? std::numeric_limits<qint64>::max() : -7));
    const QSizeF sizes[] = {{0, 0}, {-100, -100}, {nan, nan}, {inf, inf}, {1e9, 1e9}, {1, 100000}, {800, 600}};
    for (auto preset : corvane::models::kAllLayoutPresets) {
        for (const auto& size : sizes) {
            huge.preset = preset;
            // The largest step checks that the dynamic flow clamps instead of indexing past the
            // last set.
            huge.dynamicStep = std::numeric_limits<int>::max();
            const auto geometry = layoutBoardGrid(huge, size, source);
            qsizetype buttons = 0;
            for (const auto& region : geometry.regions) {
                buttons += region.buttons.size();
                EXPECT_TRUE(std::isfinite(region.contentHeight));
                // This also fails for a NaN width, since a comparison with NaN is false.
                EXPECT_GE(region.viewport.width(), 0);
                for (const auto& button : region.buttons) {
                    EXPECT_LT(button.set, kMaxBoardSets);
                    // Must hold even for the infinite and NaN board sizes: a button needs a finite
                    // rectangle in each case.
                    EXPECT_TRUE(std::isfinite(button.rect.width()) && std::isfinite(button.rect.height()));
                }
            }
            EXPECT_LE(buttons, kMaxBoardButtons);
            // The sets hold 150 × 400 + 150 × 3 = 60450 labels, more than the caps let through,
            // and the surplus must be reported for every preset.
            EXPECT_GT(geometry.droppedButtons, 0);
        }
    }
    // One set with a hundred thousand buttons keeps its cap.
    BoardGridInput one;
    one.sets = {setOf(100000)};
    const auto geometry = layoutBoardGrid(one, {800, 600}, source);
    ASSERT_EQ(geometry.regions.size(), 1);
    EXPECT_EQ(geometry.regions[0].buttons.size(), kMaxSetButtons);
    // Kept and dropped buttons must add up to the number given, so nothing disappears without
    // being counted.
    EXPECT_EQ(geometry.droppedButtons, 100000 - kMaxSetButtons);
    EXPECT_TRUE(geometry.regions[0].scrolls());
}

TEST(BoardGridGeometry, CapsCountButtonsSetBySet) {
    // The cap applies to each set by itself: the counts 100000 and 1800 are cut, while 3, 0 and 5
    // pass unchanged.
    EXPECT_EQ(buttonsLaidOut({3, 100000, 0, 1800, 5}), (QList<qsizetype>{3, kMaxSetButtons, 0, kMaxSetButtons, 5}));
    // Round brackets matter here: they make a list of that many entries, each 40, where braces
    // would make a list of two numbers.
    QList<qsizetype> many(kMaxBoardSets + 3, 40);
    const auto keep = buttonsLaidOut(many);
    qsizetype total = 0;
    for (auto n : keep) total += n;
    EXPECT_EQ(total, kMaxBoardButtons);
    // The last entry lies beyond the limit on sets, so it gets no buttons, yet it keeps its place
    // in the result and indexes still match the sets.
    EXPECT_EQ(keep.last(), 0);
    // A negative count is treated as an empty set.
    EXPECT_EQ(buttonsLaidOut({-4}), (QList<qsizetype>{0}));
}

TEST(BoardGridGeometry, InputComesFromTheBoardsItemsAndTags) {
    using corvane::models::LayoutItem;
    using corvane::models::LayoutItemSet;
    // The set's 3 must arrive as its weight. The second item's tag is written with capitals and a
    // trailing semicolon and must still be read as full width, while the first item has no tag and
    // gets false.
    const LayoutItemSet set(
        QStringLiteral("What"), 3, {}, {}, {},
        {LayoutItem(QStringLiteral("Exam"), 0),
         LayoutItem(QStringLiteral("All rooms"), 1, QStringLiteral("none"), QStringLiteral("Full-Width;"))});
    const corvane::models::Board board({set}, {});
    const auto input = boardGridInputFrom(board, LayoutPreset::rows, 2, true);
    ASSERT_EQ(input.sets.size(), 1);
    EXPECT_EQ(input.sets[0].labels, (QStringList{QStringLiteral("Exam"), QStringLiteral("All rooms")}));
    EXPECT_EQ(input.sets[0].fullWidth, (QList<bool>{false, true}));
    EXPECT_EQ(input.sets[0].size, 3);
    // A label of 100000 characters is cut when the input is built, which bounds the text that is
    // measured later.
    const corvane::models::Board huge(
        {LayoutItemSet(QStringLiteral("What"), 1, {}, {}, {}, {LayoutItem(QString(100000, QLatin1Char('x')), 0)})}, {});
    EXPECT_EQ(boardGridInputFrom(huge, LayoutPreset::classic, 0, false).sets[0].labels[0].size(),
              kMaxMeasuredLabelLength);
    // The preset, the step and the compact flag pass through unchanged; the step is not clamped
    // here even though the board has one set, because clamping belongs to the layout.
    EXPECT_EQ(input.preset, LayoutPreset::rows);
    EXPECT_EQ(input.dynamicStep, 2);
    EXPECT_TRUE(input.compact);
}
