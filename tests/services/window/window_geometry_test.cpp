/*
 * Table tests for the rectangle functions behind window placement: fitting to the displays, the
 * minimum size per mode, first-run bounds, printing and closeness. Most results are compared as
 * text through describe(), whose own format is pinned here as well. Fitting, minimum and first-run
 * cases build on the same idea, that a size is settled separately from the corner it hangs on.
 */
#include "services/window/window_geometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane::services;

namespace {

// The area starts at y = 25, so its bottom edge is at 900 and not at 875; several expected values
// depend on that.
const QRectF kMac(0, 25, 1440, 875);

// Two rectangles count as equal here when describe() prints them alike, and a mismatch shows
// readable numbers.
std::string str(const QRectF& r) { return describe(r).toStdString(); }

}  // namespace

// The cases place the grab point at the middle of the width, 12 px below the top. For (-400, 13,
// 800, 600) that is (0, 25), the corner of kMac, and it counts. For (1040, 100, 800, 600) it is x
// = 1440, the right edge, which does not. With the point inside, the rectangle keeps its x even if
// it sticks out; otherwise it is moved into the area it overlaps most, or centred on the first.
TEST(WindowGeometry, FitToVisibleArea) {
    struct Case {
        const char* name;
        QRectF rect;
        QList<QRectF> areas;
        QRectF expected;
    };
    // Shares the edge x = 1440 with kMac. For (1000, 890, 600, 300) the overlap is 440 x 10 = 4400
    // with kMac and 160 x 190 = 30400 here, so this area wins and the rectangle lands at (1440,
    // 1080 - 300).
    const QRectF second(1440, 0, 1920, 1080);
    const Case cases[] = {
        {"no areas: unchanged", QRectF(3000, 100, 1200, 700), {}, QRectF(3000, 100, 1200, 700)},
        {"inside: unchanged", QRectF(100, 100, 800, 600), {kMac}, QRectF(100, 100, 800, 600)},
        {"grab point inside, too big: shrunk, not moved",
         QRectF(100, 100, 2000, 1000),
         {kMac},
         QRectF(100, 100, 1440, 875)},
        {"off every area: centred on the first", QRectF(3000, 100, 1200, 700), {kMac}, QRectF(120, 112.5, 1200, 700)},
        {"grab point on the second display: kept, shrunk to it",
         QRectF(1500, 50, 2500, 700),
         {kMac, second},
         QRectF(1500, 50, 1920, 700)},
        {"grab point above the top: moved into the overlapping area",
         QRectF(200, -300, 800, 600),
         {kMac},
         QRectF(200, 25, 800, 600)},
        {"overlapping most wins, moved into it",
         QRectF(1000, 890, 600, 300),
         {kMac, second},
         QRectF(1440, 780, 600, 300)},
        {"grab point on the left edge counts (inclusive)",
         QRectF(-400, 100, 800, 600),
         {kMac},
         QRectF(-400, 100, 800, 600)},
        {"grab point on the top edge counts, and the top comes down to the edge",
         QRectF(-400, 13, 800, 600),
         {kMac},
         QRectF(-400, 25, 800, 600)},
        {"top 10 px above the screen's edge: brought down, not moved aside",
         QRectF(500, -10, 360, 340),
         {QRectF(0, 0, 1920, 1080)},
         QRectF(500, 0, 360, 340)},
        {"grab point on the right edge does not count (exclusive)",
         QRectF(1040, 100, 800, 600),
         {kMac},
         QRectF(640, 100, 800, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(str(fitToVisibleArea(c.rect, c.areas)), str(c.expected));
    }
}

TEST(WindowGeometry, EqualOverlapKeepsTheEarlierArea) {
    const QRectF left(0, 0, 1000, 1000);
    const QRectF right(1000, 0, 1000, 1000);
    // Straddles both equally, grab point above both.
    const QRectF rect(900, -100, 200, 300);
    // Each side is overlapped by 100 x 200. The left one is listed first, so x becomes 1000 - 200
    // = 800.
    EXPECT_EQ(str(fitToVisibleArea(rect, {left, right})), str(QRectF(800, 0, 200, 300)));
}

TEST(WindowGeometry, AtLeastMinimumPerMode) {
    struct Case {
        QRectF rect;
        WindowMode mode;
        QRectF expected;
    };
    // Width and height are raised separately and the corner stays put: 900 x 300 becomes 900 x
    // 420.
    const Case cases[] = {
        {QRectF(10, 20, 100, 100), WindowMode::normal, QRectF(10, 20, 560, 420)},
        {QRectF(10, 20, 100, 100), WindowMode::mini, QRectF(10, 20, 160, 280)},
        {QRectF(10, 20, 900, 300), WindowMode::normal, QRectF(10, 20, 900, 420)},
        {QRectF(10, 20, 1280, 800), WindowMode::normal, QRectF(10, 20, 1280, 800)},
    };
    for (const Case& c : cases) EXPECT_EQ(str(atLeastMinimum(c.rect, c.mode)), str(c.expected));
}

TEST(WindowGeometry, FirstRunBounds) {
    struct Case {
        const char* name;
        QList<QRectF> areas;
        std::optional<QRectF> expected;
    };
    // The wanted size is 1280 x 800, centred: on kMac x is (1440 - 1280) / 2 = 80 and y is 25 +
    // (875 - 800) / 2 = 62.5. It shrinks to a smaller area, but the normal minimum of 560 x 420
    // wins over the area.
    const Case cases[] = {
        {"no displays", {}, std::nullopt},
        {"common laptop", {kMac}, QRectF(80, 62.5, 1280, 800)},
        {"1024 x 600", {QRectF(0, 0, 1024, 600)}, QRectF(0, 0, 1024, 600)},
        {"tiny 500 x 400: grown past the area", {QRectF(0, 0, 500, 400)}, QRectF(0, 0, 560, 420)},
        {"only the first area counts", {QRectF(0, 0, 2000, 1000), kMac}, QRectF(360, 100, 1280, 800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = firstRunWindowBounds(c.areas);
        // Once both sides agree on having a value, the check below can dereference both.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(str(*got), str(*c.expected));
        }
    }
}

// Whole numbers keep one decimal and 0.25 keeps both of its digits. The window mode tests compare
// log lines that contain this text.
TEST(WindowGeometry, DescribePrintsReals) {
    EXPECT_EQ(describe(QRectF(80, 62.5, 1280, 800)), QStringLiteral("(80.0, 62.5) 1280.0x800.0"));
    EXPECT_EQ(describe(QRectF(-3, 0, 0.25, 1)), QStringLiteral("(-3.0, 0.0) 0.25x1.0"));
    EXPECT_EQ(describe(std::optional<QRectF>()), QStringLiteral("nothing"));
}

TEST(WindowGeometry, OnePixelIsNotClose) {
    const QRectF base(100, 100, 800, 600);
    struct Case {
        QRectF other;
        bool close;
        bool sameSz;
    };
    // The limit is strict and works in both directions: 0.99 is close, while 1 more or 1 less is
    // not. Size is judged apart from position, so x = 101 is not close yet has the same size.
    const Case cases[] = {
        {QRectF(100.99, 100, 800, 600), true, true}, {QRectF(101, 100, 800, 600), false, true},
        {QRectF(100, 99, 800, 600), false, true},    {QRectF(100, 100, 801, 600), false, false},
        {QRectF(100, 100, 800, 600.5), true, true},  {QRectF(100, 100, 799, 600), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.other));
        EXPECT_EQ(rectsClose(base, c.other), c.close);
        EXPECT_EQ(sameBounds(base, c.other), c.close);
        EXPECT_EQ(sameSize(base, c.other), c.sameSz);
    }
}
