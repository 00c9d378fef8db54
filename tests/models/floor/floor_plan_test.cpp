/*
 * Checks the values a floor plan is made of: door sides and spots, elements and the plan itself.
 * They are not changed in place; operations such as copyWith, withDoor and withElement return a
 * new value, and the tests confirm that the old one stays as it was. If nothing would change, the
 * operation hands back the same value, which isSameAs detects, while == and sameContentAs compare
 * the content. Doors are addressed by index, with 0 for the main door and the extra doors after
 * it.
 */
#include "models/floor/floor_plan.h"

#include <gtest/gtest.h>

#include <QHash>

#include <cmath>

using namespace corvane::models;

namespace {

FloorElement planRoom(const QString& name, double x = 32, double y = 32, double w = 288, double h = 192) {
    return FloorElement(name, FloorElementKind::room, x, y, w, h, FloorDoorSide::south, 0.5);
}

}  // namespace

TEST(FloorDoorSideTest, FromCodeReadsNEWAndEverythingElseAsSouth) {
    // Case and surrounding spaces do not matter, but only the single letter counts: "north" is not
    // a code and becomes south like other unknown text.
    struct Case {
        const char* text;
        FloorDoorSide side;
    } cases[] = {{"N", FloorDoorSide::north}, {" n ", FloorDoorSide::north},  {"e", FloorDoorSide::east},
                 {"W", FloorDoorSide::west},  {"S", FloorDoorSide::south},    {"X", FloorDoorSide::south},
                 {"", FloorDoorSide::south},  {"north", FloorDoorSide::south}};
    for (const auto& c : cases) EXPECT_EQ(floorDoorSideFromCode(QString::fromLatin1(c.text)), c.side) << c.text;
    EXPECT_EQ(floorDoorSideCode(FloorDoorSide::east), "E");
}

TEST(FloorDoorSpotTest, CodeAndParse) {
    // Written with two decimals, so a finer position is rounded in the stored text.
    EXPECT_EQ((FloorDoorSpot{FloorDoorSide::east, 0.25}).code(), "E:0.25");
    EXPECT_EQ((FloorDoorSpot{FloorDoorSide::north, 1.0}).code(), "N:1.00");

    // A position out of range is limited to 0 up to 1, and an unknown side becomes south. Without
    // a colon or a finite number there is no spot at all; NaN and infinity are refused here, since
    // limiting them to the range would give a made-up position.
    struct Case {
        const char* text;
        std::optional<FloorDoorSpot> spot;
    } cases[] = {
        {"E:0.3", FloorDoorSpot{FloorDoorSide::east, 0.3}},
        {"w: 0.5 ", FloorDoorSpot{FloorDoorSide::west, 0.5}},
        {"N:1.5", FloorDoorSpot{FloorDoorSide::north, 1.0}},
        {"N:-2", FloorDoorSpot{FloorDoorSide::north, 0.0}},
        {"Q:0.2", FloorDoorSpot{FloorDoorSide::south, 0.2}},
        {"N0.2", std::nullopt},
        {"N:", std::nullopt},
        {"N:abc", std::nullopt},
        {"N:nan", std::nullopt},
        {"N:inf", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FloorDoorSpot::parse(QString::fromLatin1(c.text)), c.spot) << c.text;
}

TEST(FloorElementTest, TextForms) {
    const FloorElement waiting("Lobby", FloorElementKind::room, 32, 32, 288, 192, FloorDoorSide::south, 0.5, {}, true);
    // The text form shows one decimal and leaves out the main door's position.
    EXPECT_EQ(waiting.toString(), "FloorElement(Lobby room 32.0,32.0 288.0x192.0 door=S waiting)");
    const FloorElement hall("Hallway", FloorElementKind::hall, 32.5, 224, 576, 72);
    EXPECT_EQ(hall.toString(), "FloorElement(Hallway hall 32.5,224.0 576.0x72.0 door=S)");
    EXPECT_EQ((FloorDoorSpot{FloorDoorSide::east, 0.25}).toString(), "FloorDoorSpot(E:0.25)");
    EXPECT_EQ((FloorPoint{1, 2.5}).toString(), "FloorPoint(1.0, 2.5)");
    EXPECT_EQ((FloorCut{FloorDoorSide::north, 126, 162, 0}).toString(), "FloorCut(N 126.0..162.0)");
    // The gap is shown only if it is not zero, unlike in the line above.
    EXPECT_EQ((FloorCut{FloorDoorSide::south, 0, 56, 10}).toString(), "FloorCut(S 0.0..56.0 gap 10.0)");
}

TEST(FloorElementTest, EqualityIgnoresExtraDoorOrderAndHashAgrees) {
    const QList<FloorDoorSpot> ab{{FloorDoorSide::east, 0.25}, {FloorDoorSide::north, 0.5}};
    const QList<FloorDoorSpot> ba{{FloorDoorSide::north, 0.5}, {FloorDoorSide::east, 0.25}};
    const FloorElement a("R", FloorElementKind::room, 0, 0, 100, 100, FloorDoorSide::south, 1.0, ab);
    const FloorElement b("R", FloorElementKind::room, 0, 0, 100, 100, FloorDoorSide::south, 1.0, ba);
    EXPECT_EQ(a, b);
    // Equal elements must have equal hashes, or a QHash would fail to find them. As the order of
    // extra doors does not count for equality, the hash may not depend on it either.
    EXPECT_EQ(qHash(a), qHash(b));
    // copyWith changes only the named fields, so these two comparisons show that the waiting mark
    // and the extra doors take part in equality.
    EXPECT_NE(a, b.copyWith({.waiting = true}));
    EXPECT_NE(a, b.copyWith({.extraDoors = QList<FloorDoorSpot>{{FloorDoorSide::east, 0.25}}}));
    const FloorElement nan("R", FloorElementKind::room, NAN, 0, 100, 100);
    // NaN differs from itself, so an element with a NaN position is not even equal to itself.
    EXPECT_FALSE(nan == nan);
}

TEST(FloorElementTest, CopyWithKeepsKindAndReturnsSameWhenNothingChanges) {
    const FloorElement hall("H", FloorElementKind::hall, 0, 0, 480, 72);
    // x is already 0, so no new element is made.
    EXPECT_TRUE(hall.copyWith({.x = 0}).isSameAs(hall));
    const FloorElement moved = hall.copyWith({.name = "H2", .x = 8});
    // The kind must carry over; falling back to a room would give a renamed hallway doors.
    EXPECT_EQ(moved.kind(), FloorElementKind::hall);
    EXPECT_EQ(moved.name(), "H2");
    EXPECT_EQ(moved.x(), 8);
    EXPECT_EQ(hall.x(), 0);
}

TEST(FloorElementTest, DoorOperations) {
    const FloorElement r = planRoom("R");
    // An element keeps at least its main door, so removing the last one does nothing.
    EXPECT_TRUE(r.withoutDoor(0).isSameAs(r));  // only its main door

    // An added door goes to the first wall without one, in the order north, east, west, and sits
    // at 1.0.
    const FloorElement two = r.withAddedDoor();  // main door south: north is free
    ASSERT_EQ(two.extraDoors().size(), 1);
    EXPECT_EQ(two.extraDoors()[0], (FloorDoorSpot{FloorDoorSide::north, 1.0}));
    const FloorElement northAndSouth = two;
    const FloorElement three = northAndSouth.withAddedDoor();
    EXPECT_EQ(three.extraDoors().last(), (FloorDoorSpot{FloorDoorSide::east, 1.0}));
    const FloorElement all = three.withAddedDoor();
    EXPECT_EQ(all.extraDoors().last(), (FloorDoorSpot{FloorDoorSide::west, 1.0}));
    // With a door on all four walls, the next one goes to the south wall at 0.5.
    EXPECT_EQ(all.withAddedDoor().extraDoors().last(), (FloorDoorSpot{FloorDoorSide::south, 0.5}));

    // Removing the main door moves the first extra door into its place, together with its side and
    // position.
    const FloorElement promoted = two.withoutDoor(0);
    EXPECT_EQ(promoted.door(), FloorDoorSide::north);
    EXPECT_EQ(promoted.doorAt(), 1.0);
    EXPECT_TRUE(promoted.extraDoors().isEmpty());
    // There are two doors, so 0 and 1 are valid; 2 and -1 leave the element alone. withDoor below
    // follows the same rule.
    EXPECT_TRUE(two.withoutDoor(2).isSameAs(two));
    EXPECT_TRUE(two.withoutDoor(-1).isSameAs(two));

    const FloorElement moved = two.withDoor(1, FloorDoorSide::west, 7.0);  // stored without clamping
    EXPECT_EQ(moved.extraDoors()[0], (FloorDoorSpot{FloorDoorSide::west, 7.0}));
    // Index 0 changes the main door itself and not the list of extra doors.
    EXPECT_EQ(two.withDoor(0, FloorDoorSide::east, 0.2).door(), FloorDoorSide::east);
    EXPECT_TRUE(two.withDoor(2, FloorDoorSide::east, 0.2).isSameAs(two));
    EXPECT_TRUE(two.withDoor(-1, FloorDoorSide::east, 0.2).isSameAs(two));
    // Counts the main door and the extra one.
    EXPECT_EQ(two.doors().size(), 2);
}

TEST(FloorElementTest, TagMatchesStoredForm) {
    const FloorElement r("Lobby", FloorElementKind::room, 32, 32, 288, 192, FloorDoorSide::south, 0.5,
                         {{FloorDoorSide::east, 0.25}}, true);
    EXPECT_EQ(r.tag(), "floor;x=32;y=32;w=288;h=192;door=S;at=0.50;doors=E:0.25;waiting;");

    struct Case {
        double x, y;
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. -0.4 must be written as "0",
        // not "-0". The door position 1.0 is the default and is left out.
        const char* expected;
    } cases[] = {{2.5, -2.5, "floor;x=3;y=-3;w=100;h=100;door=N;kind=hall;"},
                 {-0.4, 0.49, "floor;x=0;y=0;w=100;h=100;door=N;kind=hall;"}};
    for (const auto& c : cases) {
        const FloorElement hall("H", FloorElementKind::hall, c.x, c.y, 100, 100, FloorDoorSide::north, 1.0);
        EXPECT_EQ(hall.tag(), c.expected);
    }
    // Staff have a name but no place, so neither position nor door is written.
    EXPECT_EQ(FloorElement("Ann", FloorElementKind::staff, 0, 0, 0, 0).tag(), "floor;kind=staff;");
}

TEST(FloorPlanTest, EmptyPlanDefaults) {
    const FloorPlan plan;
    EXPECT_TRUE(plan.isEmpty());
    EXPECT_FALSE(plan.locked());
    EXPECT_EQ(plan.patientColor(), 6);
    EXPECT_EQ(plan.staffColor(), 5);
    EXPECT_FALSE(plan.waitingArea());
    // Only elements count: a locked plan with staff but no rooms is still empty.
    EXPECT_TRUE(FloorPlan({}, true, {"Ann"}).isEmpty());
}

TEST(FloorPlanTest, LookupsAndEdits) {
    // This hallway carries the waiting mark and comes before the lobby in the list, so waitingArea
    // has to pass over hallways and not take the first mark it finds.
    const FloorElement waitingHall("W", FloorElementKind::hall, 0, 0, 100, 100, FloorDoorSide::south, 1.0, {}, true);
    const FloorElement lobby =
        FloorElement("Lobby", FloorElementKind::room, 0, 0, 288, 192, FloorDoorSide::south, 0.5, {}, true);
    const FloorPlan plan({waitingHall, planRoom("Exam 1"), lobby}, false, {"Ann", "Bo", "Ann"});
    // The second "Ann" is dropped and the order is kept.
    EXPECT_EQ(plan.staff(), QStringList({"Ann", "Bo"}));
    EXPECT_EQ(plan.waitingArea()->name(), "Lobby");
    EXPECT_EQ(plan.byName("Exam 1")->name(), "Exam 1");
    // Names are looked up with exact case.
    EXPECT_FALSE(plan.byName("exam 1"));

    // An element of the same name is replaced at its old index; a new name is added at the end, as
    // "Exam 2" shows below.
    const FloorPlan replaced = plan.withElement(planRoom("Exam 1", 500));
    EXPECT_EQ(replaced.elements()[1].x(), 500);
    EXPECT_EQ(plan.elements()[1].x(), 32);
    const FloorPlan appended = plan.withElement(planRoom("Exam 2"));
    EXPECT_EQ(appended.elements().last().name(), "Exam 2");

    EXPECT_EQ(plan.without("Exam 1").elements().size(), 2);
    EXPECT_TRUE(plan.without("Nope").isSameAs(plan));
    // For a name that is already on the staff list, withStaff takes it off.
    EXPECT_EQ(plan.withStaff("Ann").staff(), QStringList({"Bo"}));
}

TEST(FloorPlanTest, Renamed) {
    const FloorPlan plan({planRoom("Exam 1"), planRoom("Exam 2")});
    // The new name is trimmed before it is used.
    EXPECT_EQ(plan.renamed("Exam 1", "  Consult  ").elements()[0].name(), "Consult");
    // Names identify elements, so a rename to a name in use is refused. The unchanged and the
    // blank name give back the same plan too.
    EXPECT_TRUE(plan.renamed("Exam 1", "Exam 2").isSameAs(plan));
    EXPECT_TRUE(plan.renamed("Exam 1", "Exam 1").isSameAs(plan));
    EXPECT_TRUE(plan.renamed("Exam 1", "   ").isSameAs(plan));
    // A change of case alone is allowed, because names that differ in case are different names.
    EXPECT_EQ(plan.renamed("Exam 1", "EXAM 1").elements()[0].name(), "EXAM 1");
}

TEST(FloorPlanTest, SameContentComparesElementByElement) {
    const FloorPlan a({planRoom("A")}, false, {"Ann"});
    const FloorPlan b({planRoom("A")}, false, {"Ann"});
    // The two plans are built separately, so this must compare the content and not whether they
    // are the same object.
    EXPECT_TRUE(a.sameContentAs(b));
    EXPECT_FALSE(a.sameContentAs(b.copyWith({.locked = true})));
    EXPECT_FALSE(a.sameContentAs(b.copyWith({.patientColor = 2})));
    // An empty list given on purpose clears the staff; it must not be read as "keep the old
    // value".
    EXPECT_FALSE(a.sameContentAs(b.copyWith({.staff = QStringList{}})));
    // Same name but x = 40 in place of 32, so the elements are compared in full and not just by
    // name.
    EXPECT_FALSE(a.sameContentAs(b.withElement(planRoom("A", 40))));
}
