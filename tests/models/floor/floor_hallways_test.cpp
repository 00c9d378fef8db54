/*
 * Checks how hallways react to what lies around them, where people's tokens are placed, and the
 * plan that is generated from a list of names. hallCutsFor turns nearby doors and crossing
 * hallways into openings in a hallway's wall, and stretchHallToNeighbors fits a hallway's length
 * to the rooms beside it. Openings are measured from the hallway's own left or top corner, not
 * from the plan's origin. A hallway counts as wide or tall by its longer side, and that decides
 * which of its walls can open.
 */
#include "models/floor/floor_hallways.h"
#include "models/floor/floor_auto_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane::models;

namespace {

FloorElement hallwaysRoom(const QString& name, double x, double y, double w, double h,
                          FloorDoorSide door = FloorDoorSide::south, double at = 0.5) {
    return FloorElement(name, FloorElementKind::room, x, y, w, h, door, at);
}

FloorElement hallwaysHall(const QString& name, double x, double y, double w, double h) {
    return FloorElement(name, FloorElementKind::hall, x, y, w, h);
}

}  // namespace

TEST(FloorHallwaysTest, RoomDoorOpensWideHallway) {
    const FloorElement h = hallwaysHall("Hallway", 32, 224, 576, 72);
    // The added door has index 1 and is moved to the east wall. It does not face the hallway, so
    // only the south door may open it.
    const FloorElement above =
        hallwaysRoom("Exam", 32, 32, 288, 192).withAddedDoor().withDoor(1, FloorDoorSide::east, 0.5);
    const QList<FloorCut> cuts = hallCutsFor(h, {h, above});
    ASSERT_EQ(cuts.size(), 1);
    // Room and hallway both start at x = 32, so the door's offsets 126 to 162 within the room hold
    // for the hallway as well.
    EXPECT_EQ(cuts[0], (FloorCut{FloorDoorSide::north, 126, 162, 0}));
    EXPECT_EQ(cuts[0].to - cuts[0].from, 36);

    const FloorElement below = hallwaysRoom("Op", 320, 296, 288, 192, FloorDoorSide::north, 0);
    // The door starts at 320 + 23 = 343 in the plan; less the hallway's x of 32 this is 311.
    EXPECT_EQ(hallCutsFor(h, {below}), (QList<FloorCut>{{FloorDoorSide::south, 311, 347, 0}}));

    // 17 from the wall: no opening; 16: an opening.
    EXPECT_TRUE(hallCutsFor(h, {hallwaysRoom("Far", 32, 15, 192, 192)}).isEmpty());
    EXPECT_EQ(hallCutsFor(h, {hallwaysRoom("Near", 32, 16, 192, 192)}).size(), 1);
    // A room and a non-hallway never open anything.
    EXPECT_TRUE(hallCutsFor(above, {h}).isEmpty());
}

TEST(FloorHallwaysTest, TallHallwayOpensForEastAndWestDoors) {
    const FloorElement h = hallwaysHall("Tall", 300, 0, 72, 600);
    const FloorElement left = hallwaysRoom("L", 12, 100, 288, 192, FloorDoorSide::east, 0);
    const FloorElement right = hallwaysRoom("R", 372, 100, 288, 192, FloorDoorSide::west, 1);
    // Along a tall hallway the offsets run downwards. The left door starts at 100 + 23 = 123; the
    // right one at the far end starts at 100 + 192 - 23 - 36 = 233.
    EXPECT_EQ(hallCutsFor(h, {left, right}),
              (QList<FloorCut>{{FloorDoorSide::west, 123, 159, 0}, {FloorDoorSide::east, 233, 269, 0}}));
}

TEST(FloorHallwaysTest, CrossingHallways) {
    const FloorElement wide = hallwaysHall("Wide", 0, 0, 600, 72);
    const FloorElement tallBelow = hallwaysHall("Tall", 100, 82, 72, 400);
    // The opening spans the whole width of the crossing hallway, and its last number is the gap
    // between the two: 82 - 72 = 10.
    EXPECT_EQ(hallCutsFor(wide, {wide, tallBelow}), (QList<FloorCut>{{FloorDoorSide::south, 100, 172, 10}}));
    // With a gap of 92 - 72 = 20 the hallways no longer connect.
    EXPECT_TRUE(hallCutsFor(wide, {hallwaysHall("Tall", 100, 92, 72, 400)}).isEmpty());
    const FloorElement tallAbove = hallwaysHall("Up", 100, -300, 72, 305);  // overlaps by 5
    // An overlap is reported as gap 0 and not as -5.
    EXPECT_EQ(hallCutsFor(wide, {tallAbove}), (QList<FloorCut>{{FloorDoorSide::north, 100, 172, 0}}));
    // The tall hallway opens on its west wall for the wide one ending beside it.
    const FloorElement tall = hallwaysHall("T", 600, 0, 72, 400);
    // The wide hallway ends at 596, 4 short of the wall at 600.
    EXPECT_EQ(hallCutsFor(tall, {hallwaysHall("W", 0, 100, 596, 72)}),
              (QList<FloorCut>{{FloorDoorSide::west, 100, 172, 4}}));
    // Two wide hallways open nothing in each other.
    EXPECT_TRUE(hallCutsFor(wide, {hallwaysHall("W2", 0, 72, 600, 72)}).isEmpty());
}

TEST(FloorHallwaysTest, StretchToNeighbours) {
    const FloorElement h = hallwaysHall("H", 100, 224, 480, 72);
    const QList<FloorElement> rooms{hallwaysRoom("A", 32, 32, 288, 192), hallwaysRoom("B", 320, 32, 288, 192)};
    // The rooms cover x from 32 to 608, so the hallway grows from 480 to 576. Only its length
    // changes; y stays.
    const FloorElement stretched = stretchHallToNeighbors(h, rooms);
    EXPECT_EQ(stretched.x(), 32);
    EXPECT_EQ(stretched.w(), 576);
    EXPECT_EQ(stretched.y(), 224);
    // A single neighbour only 40 wide leaves the hallway as it was, as does an empty list.
    EXPECT_TRUE(stretchHallToNeighbors(h, {hallwaysRoom("A", 200, 32, 40, 192)}).isSameAs(h));
    EXPECT_TRUE(stretchHallToNeighbors(h, {}).isSameAs(h));
    const FloorElement r = hallwaysRoom("A", 0, 0, 100, 100);
    // A room passed in place of a hallway comes back unchanged.
    EXPECT_TRUE(stretchHallToNeighbors(r, rooms).isSameAs(r));
    // A tall hallway stretches down its neighbours and may shrink.
    const FloorElement tall = hallwaysHall("T", 300, 0, 72, 900);
    // The only neighbour covers y from 100 to 292, so the length drops from 900 to 192.
    const FloorElement shrunk = stretchHallToNeighbors(tall, {hallwaysRoom("L", 12, 100, 288, 192)});
    EXPECT_EQ(shrunk.y(), 100);
    EXPECT_EQ(shrunk.h(), 192);
}

TEST(FloorTokenSlotsTest, RoomRowsAndPages) {
    const FloorElement r = hallwaysRoom("R", 0, 0, 288, 192);
    const QList<FloorPoint> points = tokenSlots(r, 4);
    // Slots begin 44 from the left, 76 apart, in a row 88 above the bottom edge: 192 - 88 = 104.
    // This room has one row of three, so the fourth token continues to the right at 44 + 3 * 76 =
    // 272.
    EXPECT_EQ(points, (QList<FloorPoint>{{44, 104}, {120, 104}, {196, 104}, {272, 104}}));
    EXPECT_TRUE(tokenSlots(r, 0).isEmpty());
    EXPECT_TRUE(tokenSlots(r, -3).isEmpty());

    const QList<FloorPoint> narrow = tokenSlots(hallwaysRoom("N", 10, 0, 60, 300), 3);
    // One per row, rows = floor(198 / 82) = 2: bottom row, the row above, then the next page.
    EXPECT_EQ(narrow, (QList<FloorPoint>{{54, 212}, {54, 130}, {130, 212}}));

    const QList<FloorPoint> tallRoom = tokenSlots(hallwaysRoom("T", 0, 0, 288, 400), 5);
    // This room is high enough for more rows, so the fourth token goes 82 above the bottom row:
    // 400 - 88 - 82 = 230.
    EXPECT_EQ(tallRoom[3], (FloorPoint{44, 230}));  // second row starts from the left
}

TEST(FloorTokenSlotsTest, HallwaysAndDegenerateSizes) {
    // A wide hallway lines its tokens up along x, a tall one along y, centred at 72 / 2 = 36 and
    // 84 apart.
    EXPECT_EQ(tokenSlots(hallwaysHall("W", 0, 100, 480, 72), 2), (QList<FloorPoint>{{44, 98}, {120, 98}}));
    EXPECT_EQ(tokenSlots(hallwaysHall("T", 0, 0, 72, 480), 2), (QList<FloorPoint>{{36, 12}, {36, 96}}));
    const double sizes[] = {0.0, -50.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300};
    // Sizes without a usable row or column must still give one point per token, so a caller can
    // match points to tokens by index. Where the points lie is left open.
    for (double size : sizes) {
        const QList<FloorPoint> points = tokenSlots(hallwaysRoom("X", 0, 0, size, size), 3);
        ASSERT_EQ(points.size(), 3);
    }
}

TEST(FloorAutoLayoutTest, LobbyAndDeskFirstWithHallway) {
    // The lobby and the desk move ahead of "Exam 1", although it is named first. They fill the
    // upper row, the remaining room goes to the lower one and the hallway comes last in the list.
    const FloorPlan plan = autoFloorLayout({"Exam 1", "Front Desk", "Lobby"});
    ASSERT_EQ(plan.elements().size(), 4);
    const FloorElement& lobby = plan.elements()[0];
    EXPECT_EQ(lobby.name(), "Lobby");
    EXPECT_TRUE(lobby.waiting());
    EXPECT_EQ(lobby.x(), 32);
    EXPECT_EQ(lobby.y(), 32);
    EXPECT_EQ(lobby.door(), FloorDoorSide::south);
    EXPECT_EQ(lobby.doorAt(), 0.5);
    EXPECT_EQ(plan.elements()[1].name(), "Front Desk");
    EXPECT_EQ(plan.elements()[1].x(), 320);
    EXPECT_FALSE(plan.elements()[1].waiting());
    const FloorElement& exam = plan.elements()[2];
    EXPECT_EQ(exam.name(), "Exam 1");
    EXPECT_EQ(exam.x(), 32);
    // The lower row starts below the upper one and the hallway: 32 + 192 + 72 = 296. Its doors
    // face north and those above face south, so both open onto the hallway.
    EXPECT_EQ(exam.y(), 296);
    EXPECT_EQ(exam.door(), FloorDoorSide::north);
    const FloorElement& h = plan.elements()[3];
    EXPECT_TRUE(h.isHall());
    EXPECT_EQ(h.name(), "Hallway");
    EXPECT_EQ(h.x(), 32);
    EXPECT_EQ(h.y(), 224);
    // Two rooms of 288 side by side.
    EXPECT_EQ(h.w(), 576);
    EXPECT_EQ(h.h(), 72);
    EXPECT_EQ(h.doorAt(), 1.0);
    EXPECT_FALSE(plan.locked());
}

TEST(FloorAutoLayoutTest, NamesAreCleanedAndClassified) {
    // " Reception " is trimmed and then equals the later "Reception", so one of them remains. The
    // empty name is dropped, and "Ann" is staff and gets no room.
    const FloorPlan plan =
        autoFloorLayout({" Reception ", "Waiting Reception Area", "", "Ann", "Reception", "Lounge"}, {"Ann"}, 2, 3);
    QStringList names;
    for (const auto& e : plan.elements()) names.append(e.name());
    // "Waiting Reception Area" fits both kinds and is treated as a waiting room. "Lounge" also
    // comes before the desk although it was named last, but only the first waiting room gets the
    // flag.
    EXPECT_EQ(names, QStringList({"Waiting Reception Area", "Lounge", "Reception", "Hallway"}));
    EXPECT_TRUE(plan.elements()[0].waiting());
    EXPECT_FALSE(plan.elements()[1].waiting());
    EXPECT_EQ(plan.staff(), QStringList({"Ann"}));
    EXPECT_EQ(plan.patientColor(), 2);
    EXPECT_EQ(plan.staffColor(), 3);
}

TEST(FloorAutoLayoutTest, OneNameAndOnlyStaff) {
    const FloorPlan one = autoFloorLayout({"Exam"});
    // A single room needs no hallway.
    ASSERT_EQ(one.elements().size(), 1);
    EXPECT_EQ(one.elements()[0].x(), 32);
    EXPECT_EQ(one.elements()[0].door(), FloorDoorSide::south);

    // " Bo " is trimmed before it is compared with the staff, so no room is left. The plan is then
    // empty and drops the staff as well, but keeps the colours.
    const FloorPlan none = autoFloorLayout({"Ann", " Bo "}, {"Ann", "Bo"}, 1, 2);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.staff().isEmpty());
    EXPECT_EQ(none.patientColor(), 1);
}
