/*
 * Checks how a preset spreads a board's sets over page columns and how a page width is then shared
 * among columns. arrangeGrid takes button counts and flexes by set index and returns columns that
 * refer back to sets by that index; contiguousRuns, also tested alone, cuts the counts into
 * neighbouring groups. distributeColumnWidths is separate arithmetic on plain numbers, checked
 * with a table of weights, minimums and preferred widths.
 */
#include "models/board/grid_arrangement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane::models;

namespace {

// Reduces columns to their set indices, so the tests can compare grouping and order without flex
// or merged.
QList<QList<int>> slotsOf(const QList<PageColumn>& columns) {
    QList<QList<int>> out;
    for (const auto& c : columns) {
        QList<int> s;
        for (const auto& slot : c.setSlots) s << slot.setIndex;
        out << s;
    }
    return out;
}

TEST(GridArrangementTest, NoSetsNoColumns) {
    for (auto preset : kAllLayoutPresets) EXPECT_TRUE(arrangeGrid(preset, {}, {}).isEmpty());
}

TEST(GridArrangementTest, ClassicFlexes) {
    // The flex list may be short or hold zeros: 2, 0, 3 for four sets gives 2, 1, 3, 1, since a
    // zero or missing flex counts as 1.
    const auto cols = arrangeGrid(LayoutPreset::classic, {1, 1, 1, 1}, {2, 0, 3});
    ASSERT_EQ(cols.size(), 4);
    EXPECT_EQ(cols[0].flex, 2);
    EXPECT_EQ(cols[1].flex, 1);
    EXPECT_EQ(cols[2].flex, 3);
    EXPECT_EQ(cols[3].flex, 1);
    EXPECT_EQ(slotsOf(arrangeGrid(LayoutPreset::messageFirst, {1, 1}, {})), (QList<QList<int>>{{0}, {1}}));
    EXPECT_EQ(slotsOf(arrangeGrid(LayoutPreset::dynamicFlow, {1, 1}, {})), (QList<QList<int>>{{0}, {1}}));
}

TEST(GridArrangementTest, Packing) {
    struct Case {
        LayoutPreset preset;
        QList<qint64> counts;
        QList<QList<int>> runs;
    };
    // Runs keep set order and are not left empty. Counts 3, 1, 1, 3 in two columns split into 4
    // and 4. Three sets under fourColumn give three columns, and sets with a zero or negative
    // count still get a place.
    const Case cases[] = {
        {LayoutPreset::twoColumn, {3, 1, 1, 3}, {{0, 1}, {2, 3}}},
        {LayoutPreset::twoColumn, {0, 0, 0}, {{0}, {1, 2}}},
        {LayoutPreset::threeColumn, {5, 1, 1, 1, 1, 1}, {{0}, {1}, {2, 3, 4, 5}}},
        {LayoutPreset::fourColumn, {1, 1, 1}, {{0}, {1}, {2}}},
        {LayoutPreset::twoColumn, {4, 4}, {{0}, {1}}},
        {LayoutPreset::stacked, {1, 2, 3}, {{0, 1, 2}}},
        {LayoutPreset::rows, {1, 2, 3}, {{0, 1, 2}}},
        {LayoutPreset::fiveColumn, {1, -5, 9, 1, 1, 1, 1}, {{0}, {1}, {2}, {3}, {4, 5, 6}}},
    };
    for (const auto& c : cases) EXPECT_EQ(slotsOf(arrangeGrid(c.preset, c.counts, {})), c.runs);
}

TEST(GridArrangementTest, StackedAndBigGrid) {
    const auto stacked = arrangeGrid(LayoutPreset::stacked, {1, 2, 3}, {2, 0, 5});
    ASSERT_EQ(stacked.size(), 1);
    // The stacked column adds up its sets' flexes, with the 0 counted as 1: 2 + 1 + 5 = 8. bigGrid
    // holds the same slots but is merged and has flex 1.
    EXPECT_EQ(stacked[0].flex, 8);
    EXPECT_FALSE(stacked[0].merged);
    const auto big = arrangeGrid(LayoutPreset::bigGrid, {1, 2, 3}, {2, 0, 5});
    ASSERT_EQ(big.size(), 1);
    EXPECT_EQ(big[0].flex, 1);
    EXPECT_TRUE(big[0].merged);
    EXPECT_EQ(slotsOf(big), (QList<QList<int>>{{0, 1, 2}}));
    // Absurd sizes do not overflow the sum.
    const qint64 huge = std::numeric_limits<qint64>::max();
    // Both flexes count as the largest int before they are added. The 2LL keeps the expected
    // product in 64 bits, as it would not fit an int.
    EXPECT_EQ(arrangeGrid(LayoutPreset::stacked, {1, 1}, {huge, huge})[0].flex, 2LL * std::numeric_limits<int>::max());
}

TEST(GridArrangementTest, ContiguousRunsEdges) {
    EXPECT_TRUE(contiguousRuns({}, 3).isEmpty());
    // A column count of 0 is treated as one run, so no set is dropped.
    EXPECT_EQ(contiguousRuns({1, 2}, 0), (QList<QList<int>>{{0, 1}}));
    EXPECT_EQ(contiguousRuns({1, 2}, 5), (QList<QList<int>>{{0}, {1}}));
    const qint64 huge = std::numeric_limits<qint64>::max();
    // Adding these counts in plain 64-bit arithmetic would overflow.
    EXPECT_EQ(contiguousRuns({huge, huge, huge}, 2).size(), 2);
}

TEST(GridArrangementTest, PresetColumnCountAndNames) {
    EXPECT_EQ(presetColumnCount(LayoutPreset::classic, 6), 6);
    EXPECT_EQ(presetColumnCount(LayoutPreset::bigGrid, 6), 1);
    // This is the preset's nominal count: 5 even for two sets, although contiguousRuns makes no
    // more runs than there are sets.
    EXPECT_EQ(presetColumnCount(LayoutPreset::fiveColumn, 2), 5);
    EXPECT_EQ(layoutPresetByName("threeColumn"), LayoutPreset::threeColumn);
    EXPECT_EQ(layoutPresetByName("ThreeColumn"), std::nullopt);
    QString text;
    QDebug(&text) << LayoutPreset::bigGrid;
    // QDebug puts a space after what it prints, hence the trim.
    EXPECT_EQ(text.trimmed().toStdString(), "LayoutPreset.bigGrid");
}

TEST(GridArrangementTest, PageColumnEqualityHashAndText) {
    const PageColumn a{{SetSlot{0}, SetSlot{1}}, 2, false};
    const PageColumn b{{SetSlot{0}, SetSlot{1}}, 2, false};
    const PageColumn swapped{{SetSlot{1}, SetSlot{0}}, 2, false};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, swapped);
    EXPECT_NE(a, (PageColumn{{SetSlot{0}, SetSlot{1}}, 2, true}));
    QString text;
    QDebug(&text) << a;
    EXPECT_EQ(text.trimmed().toStdString(), "PageColumn(slots: [SetSlot(0), SetSlot(1)], flex: 2, merged: false)");
}

TEST(DistributeColumnWidthsTest, Table) {
    struct Case {
        QList<double> weights;
        QList<double> minimums;
        double width;
        QList<double> preferred;
        QList<double> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Weights 1 and 3 would give 25 and 75; the minimum 40 lifts the first and leaves 60. A
    // minimum is held to an equal share, so 70 of 100 for two columns counts as 50. Preferred 80
    // and 10 leave 10 spare, which goes to the second, while 80 and 20 fill the width and the
    // weights decide. With weights 1, 1, 2 and a minimum of 30, the other 70 is split 1 to 2.
    const Case cases[] = {
        {{1, 1}, {0, 0}, 100, {}, {50, 50}},
        {{1, 3}, {40, 0}, 100, {}, {40, 60}},
        {{2, 1}, {0, 70}, 100, {}, {50, 50}},
        {{1, 1, 1}, {50, 50, 0}, 120, {}, {40, 40, 40}},
        {{1, 1}, {0, 0}, 100, {80, 10}, {80, 20}},
        {{1, 1}, {0, 0}, 100, {80, 20}, {50, 50}},
        {{1, 1}, {0, 0}, 0, {}, {0, 0}},
        {{1, 1}, {0, 0}, -5, {}, {0, 0}},
        {{1, 1}, {0, 0}, nan, {}, {0, 0}},
        {{1, 1}, {0, 0}, std::numeric_limits<double>::infinity(), {}, {0, 0}},
        {{0, -3}, {0, 0}, 100, {}, {50, 50}},  // weights below 1 count as 1
        {{1, 1}, {50, 50}, 100, {}, {50, 50}},
        {{1, 1, 2}, {30, 0, 0}, 100, {}, {30, 23.333333333333332, 46.666666666666664}},
        {{}, {}, 100, {}, {}},
    };
    for (const auto& c : cases) {
        const auto got = distributeColumnWidths(c.weights, c.minimums, c.width, c.preferred);
        ASSERT_EQ(got.size(), c.expected.size());
        double sum = 0;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.expected[i], 1e-9) << i;
            sum += got[i];
        }
        // A zero, negative or non-finite width gives columns of 0, so there is no total to
        // compare.
        if (std::isfinite(c.width) && c.width > 0 && !got.isEmpty()) {
            EXPECT_NEAR(sum, c.width, 1e-9);
        }
    }
}

}  // namespace
