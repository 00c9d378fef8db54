/*
 * Checks the arithmetic behind drawing and editing a floor plan: grid snapping, door positions and
 * hit areas, moving and resizing with edges that stick to neighbours, and finding a free spot or
 * name. The functions take elements by value or in lists and return new results, so the tests
 * share nothing but the two small builders. Coordinates grow to the right and downwards, so south
 * is the larger y. Moving and resizing snap to the grid first and then to nearby edges, which is
 * why some results are not multiples of 8.
 */
#include "models/floor/floor_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace corvane::models;

namespace {

FloorElement room(const QString& name, double x, double y, double w, double h) {
    return FloorElement(name, FloorElementKind::room, x, y, w, h, FloorDoorSide::south, 0.5);
}

FloorElement hallElement(const QString& name, double x, double y, double w, double h) {
    return FloorElement(name, FloorElementKind::hall, x, y, w, h);
}

}  // namespace

TEST(FloorGeometryTest, SnapToGridRoundsHalvesAwayFromZero) {
    // The grid step is 8. 100 / 8 = 12.5 rounds up to 13, giving 104, while 99 / 8 = 12.375 goes
    // down to 96.
    const std::pair<double, double> cases[] = {{4, 8}, {-4, -8}, {3.9, 0}, {12, 16}, {100, 104}, {99, 96}, {-3.9, 0}};
    for (const auto& [in, out] : cases) EXPECT_EQ(snapToFloorGrid(in), out) << in;
    // -0.0 equals 0 in the comparison above, so the sign bit has to be tested separately.
    EXPECT_FALSE(std::signbit(snapToFloorGrid(-3.9)));
}

TEST(FloorGeometryTest, DoorSwingAndRotation) {
    // The swing is limited to 0.08 up to 1, and NaN falls back to the lower limit.
    EXPECT_EQ(doorSwingFor(0), 0.08);
    EXPECT_EQ(doorSwingFor(0.5), 0.5);
    EXPECT_EQ(doorSwingFor(2), 1);
    EXPECT_EQ(doorSwingFor(NAN), 0.08);
    const FloorPoint p = rotateFloorPoint(10, 0, 0, 0, std::numbers::pi / 2);  // clockwise on screen
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
}

TEST(FloorGeometryTest, DoorGeometry) {
    const FloorElement r = room("R", 0, 0, 288, 192);
    // A door is 36 long, stays 23 away from both corners and lies 3 inside the wall. A wall of 288
    // leaves 288 - 36 - 2 * 23 = 206 to slide along, so 0.5 starts the door at 23 + 103 = 126 and
    // ends it at 162, with y = 192 - 3.
    const auto south = floorDoorAt(r, FloorDoorSide::south, 0.5);
    ASSERT_TRUE(south);
    EXPECT_EQ(south->x1, 126);
    EXPECT_EQ(south->y1, 189);
    EXPECT_EQ(south->x2, 162);
    EXPECT_EQ(south->y2, 189);
    EXPECT_DOUBLE_EQ(south->swing, -std::numbers::pi / 2);

    const auto west = floorDoorAt(r, FloorDoorSide::west, 0);
    ASSERT_TRUE(west);
    EXPECT_EQ(west->x1, 3);
    EXPECT_EQ(west->y1, 23);
    EXPECT_EQ(west->y2, 59);
    EXPECT_DOUBLE_EQ(west->swing, -std::numbers::pi / 2);

    const auto north = floorDoorAt(r, FloorDoorSide::north, 7);  // clamped to 1
    EXPECT_EQ(north->x2, 288 - 23);
    EXPECT_DOUBLE_EQ(north->swing, std::numbers::pi / 2);
    const auto east = floorDoorAt(r, FloorDoorSide::east, 0);
    EXPECT_EQ(east->x1, 285);

    // 75 is one too short for a door and 76 is enough. The hit boxes follow the same rule, so a
    // door that is not drawn cannot be grabbed either.
    EXPECT_TRUE(floorDoorsFor(room("S", 0, 0, 75, 200)).isEmpty());
    EXPECT_TRUE(doorHitBoxes(room("S", 0, 0, 75, 200)).isEmpty());
    EXPECT_TRUE(floorDoorsFor(hallElement("H", 0, 0, 400, 400)).isEmpty());
    EXPECT_EQ(floorDoorsFor(room("T", 0, 0, 76, 76)).size(), 1);
    EXPECT_TRUE(floorDoorsFor(room("N", 0, 0, NAN, 100)).isEmpty());

    const QList<FloorBox> boxes = doorHitBoxes(r.withAddedDoor());
    ASSERT_EQ(boxes.size(), 2);
    // The box reaches 12 beyond the door line on all sides: 126 - 12 = 114, 189 - 12 = 177, 36 +
    // 24 = 60 wide and 24 high.
    EXPECT_EQ(boxes[0], (FloorBox{114, 177, 60, 24}));
}

TEST(FloorGeometryTest, NearestEdgeTieOrder) {
    const FloorElement square = room("R", 0, 0, 96, 96);
    // On a tie west and east win over north and south, and west wins over east: the centre is 48
    // from all four edges and goes west. Distances are signed, so a point outside has a negative
    // one and picks the wall it has crossed.
    struct Case {
        double x, y;
        FloorDoorSide side;
    } cases[] = {{48, 48, FloorDoorSide::west},  {10, 10, FloorDoorSide::west},  {86, 10, FloorDoorSide::east},
                 {10, 86, FloorDoorSide::west},  {48, 90, FloorDoorSide::south}, {48, 2, FloorDoorSide::north},
                 {-50, 48, FloorDoorSide::west}, {48, 200, FloorDoorSide::south}};
    for (const auto& c : cases) EXPECT_EQ(nearestFloorEdge(square, c.x, c.y), c.side) << c.x << "," << c.y;
}

TEST(FloorGeometryTest, DoorFromPoint) {
    const FloorDoorSpot spot = doorFromPoint(room("R", 0, 0, 96, 200), 48, 2);
    EXPECT_EQ(spot.side, FloorDoorSide::north);
    // A wall of 96 leaves 96 - 82 = 14 to slide along, and the point lies 8 into it. At 82 or less
    // nothing is left and the position becomes 1.0, which avoids dividing by zero.
    EXPECT_DOUBLE_EQ(spot.at, 8.0 / 14.0);
    EXPECT_EQ(doorFromPoint(room("R", 0, 0, 80, 200), 40, 1).at, 1.0);
    EXPECT_EQ(doorFromPoint(room("R", 0, 0, 82, 200), 40, 1).at, 1.0);  // no usable wall
    // Outside the element the most negative distance wins: the east wall, clamped to its start.
    const FloorDoorSpot outside = doorFromPoint(room("R", 0, 0, 288, 192), 500, 2);
    EXPECT_EQ(outside.side, FloorDoorSide::east);
    EXPECT_EQ(outside.at, 0.0);
}

TEST(FloorGeometryTest, SnapPositionLastCandidateWins) {
    const FloorElement moving = room("Moving", 0, 0, 288, 192);
    const QList<FloorElement> others{room("Neighbour", 32, 32, 288, 192), moving};
    // 315 snaps to 312, and the neighbour's right edge at 32 + 288 = 320 is 8 away, so it sticks
    // there. That the neighbour lies far above does not matter for x.
    EXPECT_EQ(snapFloorPosition(moving, others, 315, 500).x, 320);
    // 205 snaps to 208, and no edge is near enough to change that.
    EXPECT_EQ(snapFloorPosition(moving, others, 205, 500).x, 208);
    // Both edges of one neighbour lie within 10 of the grid value: the later candidate wins.
    EXPECT_EQ(snapFloorPosition(moving, {room("A", 100, 1000, 8, 8)}, 104, 0).x, 108);
    // Each comparison uses the value moved so far: 96 sticks to 100, and then 109 is within 10 of it.
    const QList<FloorElement> chain{room("A", 100, 1000, 1000, 8), room("B", 109, 1000, 1000, 8)};
    // Measured from the grid value 96, the second room at 109 would be 13 away and out of reach.
    EXPECT_EQ(snapFloorPosition(moving, chain, 92, 0).x, 109);
    // The element itself is never a candidate.
    EXPECT_EQ(snapFloorPosition(room("Moving", 3, 0, 288, 192), {room("Moving", 3, 0, 288, 192)}, 0, 0).x, 0);
}

TEST(FloorGeometryTest, ResizeKeepsMinimumsAndOppositeEdge) {
    const FloorElement r = room("R", 96, 96, 96, 96);
    // The room already has the minimum width of 96. The right edge at 192 must stay put, so x may
    // not move either.
    const FloorElement west = resizeFloorEdge(r, FloorDoorSide::west, {}, 50, 0);
    EXPECT_EQ(west.x(), 96);
    EXPECT_EQ(west.w(), 96);
    const FloorElement h = hallElement("H", 0, 0, 200, 72);
    // Hallways have a smaller minimum of 56.
    EXPECT_EQ(resizeFloorEdge(h, FloorDoorSide::east, {}, -500, 0).w(), 56);
    // The top edge moves to 96 - 40 = 56, and the bottom stays at 192, which gives 192 - 56 = 136.
    const FloorElement north = resizeFloorEdge(r, FloorDoorSide::north, {}, 0, -40);
    EXPECT_EQ(north.y(), 56);
    EXPECT_EQ(north.h(), 136);
    const FloorElement south = resizeFloorEdge(r, FloorDoorSide::south, {room("N", 0, 250, 10, 30)}, 0, 60);
    EXPECT_EQ(south.h(), 154);  // 96 + 96 + 60 = 252 snaps to 256, sticks to 250
    EXPECT_EQ(south.y(), 96);
}

TEST(FloorGeometryTest, Bounds) {
    EXPECT_FALSE(floorPlanBounds({}));
    // A margin of 48 surrounds the elements: 100 + 96 = 196 and 50 + 96 = 146. An empty plan has
    // no box.
    EXPECT_EQ(*floorPlanBounds({room("A", 0, 0, 100, 50)}), (FloorBox{-48, -48, 196, 146}));
    EXPECT_EQ(*floorPlanBounds({room("A", 0, 0, 100, 50), room("B", 200, 100, 10, 10)}),
              (FloorBox{-48, -48, 306, 206}));
}

TEST(FloorGeometryTest, FreeSpot) {
    EXPECT_EQ(freeFloorSpot({}, 0, 0, 600, 400, 288, 192), (FloorPoint{32, 32}));
    EXPECT_EQ(freeFloorSpot({}, 0, 0, 300, 400, 288, 192), (FloorPoint{32, 32}));
    const QList<FloorElement> taken{room("A", 32, 32, 288, 192)};
    // The taken room ends at x = 320, and the free spot begins 32 after it.
    EXPECT_EQ(freeFloorSpot(taken, 0, 0, 1000, 400, 288, 192), (FloorPoint{352, 32}));
    // Nothing free even in the doubled area: the centre, snapped.
    const QList<FloorElement> full{room("A", -10000, -10000, 20000, 20000)};
    // (600 - 288) / 2 = 156 lies halfway between grid lines and rounds up to 160; (400 - 192) / 2
    // = 104 is already on one.
    EXPECT_EQ(freeFloorSpot(full, 0, 0, 600, 400, 288, 192), (FloorPoint{160, 104}));
    // Far-off or non-finite areas never stall the scan.
    const FloorPoint far = freeFloorSpot(full, 1e20, 0, 600, 400, 288, 192);
    EXPECT_TRUE(std::isfinite(far.x));
    // The result is not looked at; what matters is that the call returns.
    freeFloorSpot(full, 0, 0, std::numeric_limits<double>::infinity(), 400, 288, 192);
}

TEST(FloorGeometryTest, UniqueHallwayName) {
    EXPECT_EQ(uniqueFloorName({}), "Hallway");
    // Names are compared with case, so "hallway" does not block "Hallway".
    EXPECT_EQ(uniqueFloorName({"hallway"}), "Hallway");
    EXPECT_EQ(uniqueFloorName({"Hallway", "Hallway 2"}), "Hallway 3");
    QStringList all{"Hallway"};
    for (int n = 2; n <= 999; ++n) all.append(QStringLiteral("Hallway %1").arg(n));
    const QString last = uniqueFloorName(all);
    EXPECT_TRUE(last.startsWith("Hallway "));
    // With 2 to 999 taken the suffix becomes a very large number. mid(8) skips "Hallway " with its
    // space.
    EXPECT_GT(last.mid(8).toLongLong(), 1000000000000LL);
}
