// What a press hits on the floor plan, as tables: element edges, handle margins at
// two zooms, door boxes, token reach in plan and view units, the armed door's reach.

#include "widgets/floor/plan/floor_hit_tests.h"
#include "models/floor/floor_geometry.h"

#include <gtest/gtest.h>

using namespace corvane::widgets::floor;
using corvane::models::FloorDoorSide;
using corvane::models::FloorElement;
using corvane::models::FloorElementKind;

namespace {

FloorElement hitRoom(const QString& name, double x, double y, double w, double h) {
    return FloorElement(name, FloorElementKind::room, x, y, w, h);
}

// The squares overlap from (50, 50) to (100, 100), so both hold (60, 60) and (100, 100); the
// expected 1 there means the later element of the list wins. Edges are inclusive: (0, 0) still
// hits A and (150, 150) still hits B, while a hundredth beyond misses.
TEST(FloorHitTests, TheLastElementWinsAndEveryEdgeCounts) {
    const QList<FloorElement> elements{hitRoom("A", 0, 0, 100, 100), hitRoom("B", 50, 50, 100, 100)};
    struct Case {
        QPointF at;
        std::optional<int> hit;
    } cases[] = {{{25, 25}, 0},
                 {{0, 0}, 0},
                 {{100, 100}, 1},
                 {{150, 150}, 1},
                 {{60, 60}, 1},
                 {{150.01, 150}, std::nullopt},
                 {{-0.01, 10}, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(elementIndexAt(elements, c.at), c.hit) << c.at.x() << "," << c.at.y();
}

// A handle with its margin takes in its left and top edges but not its right one. At zoom 2 the
// north handle reaches 11 + 2 = 13 units to each side of x = 200, so 212.9 hits and 213 misses; at
// zoom 0.5 it reaches 44 + 8 = 52, so 148 hits and 252 misses.
TEST(FloorHitTests, HandlesKeepTheirScreenSizeWithAFourPixelMargin) {
    const FloorElement e = hitRoom("A", 100, 100, 200, 100);
    struct Case {
        double zoom;
        QPointF at;
        std::optional<FloorDoorSide> side;
    } cases[] = {
        // Zoom 2: the north handle is 22 × 7 plan units about (200, 100), the margin 2.
        {2, {200, 94.5}, FloorDoorSide::north},
        {2, {200, 94.4}, std::nullopt},
        {2, {212.9, 100}, FloorDoorSide::north},
        {2, {213, 100}, std::nullopt},
        {2, {200, 200}, FloorDoorSide::south},
        {2, {96, 150}, FloorDoorSide::west},
        {2, {305.5, 150}, std::nullopt},
        {2, {305.4, 150}, FloorDoorSide::east},
        // Zoom 0.5: 88 × 28 about (200, 100), the margin 8.
        {0.5, {148, 100}, FloorDoorSide::north},
        {0.5, {147.9, 100}, std::nullopt},
        {0.5, {251.9, 100}, FloorDoorSide::north},
        {0.5, {252, 100}, std::nullopt},
        {0.5, {200, 78}, FloorDoorSide::north},
        {0.5, {200, 77.9}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handleAt(e, c.at, c.zoom), c.side) << c.zoom << " " << c.at.x() << "," << c.at.y();
    // On screen every handle is 44 × 14 whatever the zoom.
    for (double zoom : {0.5, 2.0}) {
        // The rectangles are in plan units, so the zoom turns them back into pixels: 88 at zoom
        // 0.5 and 22 at zoom 2 both make 44. Index 0 lies along a horizontal wall and index 3
        // along a vertical one, hence the swapped sides.
        const QList<FloorHandle> handles = floorHandles(e, zoom);
        ASSERT_EQ(handles.size(), 4);
        EXPECT_DOUBLE_EQ(handles.at(0).rect.width() * zoom, 44);
        EXPECT_DOUBLE_EQ(handles.at(0).rect.height() * zoom, 14);
        EXPECT_DOUBLE_EQ(handles.at(3).rect.width() * zoom, 14);
        EXPECT_DOUBLE_EQ(handles.at(3).rect.height() * zoom, 44);
    }
}

TEST(FloorHitTests, DoorBoxesGrowBySixPixelsAndSmallRoomsHaveNone) {
    const FloorElement e = hitRoom("A", 40, 40, 200, 160);
    const QList<corvane::models::FloorBox> boxes = corvane::models::doorHitBoxes(e);
    ASSERT_FALSE(boxes.isEmpty());
    const corvane::models::FloorBox& b = boxes.first();
    for (double zoom : {0.5, 2.0}) {
        // Six pixels are 12 plan units at zoom 0.5 and 3 at zoom 2. The boxes are relative to the
        // element, so its position is added below. Unlike a handle, a door box counts its right
        // edge too, and a miss is -1 instead of an empty optional.
        const double m = 6 / zoom;
        const double midY = e.y() + b.top + b.height / 2;
        EXPECT_EQ(doorAt(e, {e.x() + b.left - m, midY}, zoom), 0) << zoom;
        EXPECT_EQ(doorAt(e, {e.x() + b.left - m - 0.01, midY}, zoom), -1) << zoom;
        EXPECT_EQ(doorAt(e, {e.x() + b.left + b.width + m, midY}, zoom), 0) << zoom;
    }
    // A room 75 wide gets no door box, so even a point by the middle of its bottom wall misses.
    EXPECT_EQ(doorAt(hitRoom("S", 0, 0, 75, 200), {37, 190}, 1), -1);
}

TEST(FloorHitTests, TokensAreHitWithinTwentySixOfAPointBelowTheirTop) {
    // The first token's centre is 20 below its top, at (100, 120), which zoom 2 maps to (200, 240)
    // in the view. The strip token's centre is expected at (230, 542), where 542 is 600 - 92 + 14
    // + 20.
    const QList<FloorTokenSpot> tokens{{"p1", {100, 100}, false}, {"s:Ana", stripTokenTop(0, 600), true}};
    const FloorTransform zoomed{2, {0, 0}};
    struct Case {
        QPointF view;
        std::optional<int> hit;
    } cases[] = {
        // In a room: plan units, so 26 plan units are 52 px at zoom 2.
        {{200, 240 + 52}, 0},
        {{200, 240 + 52.4}, std::nullopt},
        {{200 + 52, 240}, 0},
        // In the strip: view pixels whatever the zoom.
        {{230, 600 - 92 + 14 + 20 + 26}, 1},
        {{230, 600 - 92 + 14 + 20 + 26.5}, std::nullopt},
        {{230 + 26, 600 - 92 + 34}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(tokenAt(tokens, c.view, zoomed), c.hit) << c.view.x() << "," << c.view.y();
}

// The reach is 24 / zoom plan units, so x runs from 76 to 324 at zoom 1 and from 88 to 312 at zoom
// 2. The hit at (88, 88) shows a square corner, not a rounded one.
TEST(FloorHitTests, TheArmedDoorReachesTwentyFourPixelsOutRightAndBottomExcluded) {
    const FloorElement e = hitRoom("A", 100, 100, 200, 100);
    struct Case {
        double zoom;
        QPointF at;
        bool inside;
    } cases[] = {{1, {76, 150}, true}, {1, {75.9, 150}, false}, {1, {323.9, 150}, true}, {1, {324, 150}, false},
                 {2, {88, 88}, true},  {2, {87.9, 150}, false}, {2, {200, 211.9}, true}, {2, {200, 212}, false}};
    for (const Case& c : cases) EXPECT_EQ(inArmedReach(e, c.at, c.zoom), c.inside) << c.zoom << " " << c.at.x();
}

// In a view 600 high the strip starts just below y = 508, and that line itself is still outside. A
// hidden strip catches nothing, even at y = 590.
TEST(FloorHitTests, TheStripIsTheBottomNinetyTwoPixelsWhileShown) {
    EXPECT_TRUE(inStrip(true, {10, 508.1}, 600));
    EXPECT_FALSE(inStrip(true, {10, 508}, 600));
    EXPECT_FALSE(inStrip(false, {10, 590}, 600));
}

}  // namespace
