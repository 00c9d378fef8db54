/*
 * Checks how a height is split among stacked sets from their demands, their floors and the
 * available space. One table feeds both tests of a result: each height against its expected
 * number, and the sum against the space. The inputs cover missing floors, negative or NaN demands,
 * and space that is zero, negative, infinite or undefined.
 */
#include "widgets/board/stacked_heights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using corvane::widgets::allocateStackedHeights;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct StackCase {
    const char* name;
    QList<double> demands;
    QList<double> floors;
    double available;
    QList<double> expected;
};

}  // namespace

TEST(StackedHeights, SharesTheHeightByDemandFloorAndSlack) {
    // With demands 400 and 400, floors 100 and 300 and 600 to share, 200 is left above the floors.
    // The slacks are 300 and 100, so it splits 150 to 50 and gives 250 and 350.
    const StackCase cases[] = {
        {"no sets", {}, {}, 500, {}},
        {"no space", {100, 100}, {50, 50}, 0, {0, 0}},
        {"negative space", {100, 100}, {50, 50}, -20, {0, 0}},
        {"unbounded space", {100, 100}, {50, 50}, kInf, {0, 0}},
        {"undefined space", {100, 100}, {50, 50}, kNaN, {0, 0}},
        {"no demand", {0, 0}, {0, 0}, 100, {50, 50}},
        {"demands fit and grow", {100, 300}, {10, 10}, 800, {200, 600}},
        {"floors kept, rest by slack", {400, 400}, {100, 300}, 600, {250, 350}},
        {"floors above the space", {400, 400}, {350, 350}, 600, {300, 300}},
        {"floors clamped to demand", {100, 500}, {200, 0}, 400, {100, 300}},
        {"no floors", {300, 300}, {0, 0}, 300, {150, 150}},
        {"missing floors count as none", {300, 300}, {}, 300, {150, 150}},
        {"hostile demands count as none", {-5, kNaN, 100}, {}, 50, {0, 0, 50}},
        {"huge demands", {1e300, 1e300}, {0, 0}, 100, {50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto heights = allocateStackedHeights(c.demands, c.floors, c.available);
        // Must stop the test on a mismatch, since the loop below indexes the expected list by the
        // result's size.
        ASSERT_EQ(heights.size(), c.expected.size());
        double total = 0;
        for (qsizetype i = 0; i < heights.size(); ++i) {
            EXPECT_NEAR(heights[i], c.expected[i], 1e-9) << "set " << i;
            total += heights[i];
        }
        // The sum rule holds only for finite, positive space with at least one set; the other rows
        // answer zeros or an empty list.
        if (std::isfinite(c.available) && c.available > 0 && !heights.isEmpty()) {
            EXPECT_NEAR(total, c.available, 1e-6);
        }
    }
}
