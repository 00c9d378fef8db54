/*
 * Checks how a floor plan is stored in a general layout and read back. floorPlanToSets writes one
 * set whose tag holds the lock and the colours, with one item per element or staff name whose tag
 * holds the geometry; floorPlanFromLayout goes the other way. Values equal to their defaults are
 * left out when writing and filled in when reading, so both sides must agree on the defaults. The
 * reader is tolerant: it skips items it cannot use, corrects values out of range and merges
 * several sets into one plan.
 */
#include "models/floor/floor_plan_layout.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

LayoutItem floorItem(const QString& value, const QString& tag, qint64 sortOrder = 0) {
    // The sound is "none", the same value the writer uses.
    return LayoutItem(value, sortOrder, QStringLiteral("none"), tag);
}

LayoutItemSet floorSet(const QString& tag, const QList<LayoutItem>& items, const QString& name = "Floor") {
    return LayoutItemSet(name, items.size(), "white", "black", tag, items);
}

Layout floorLayoutOf(const QList<LayoutItemSet>& sets) {
    return Layout("id", "acc", kFloorPlanLayoutName, false, false, sets);
}

}  // namespace

TEST(FloorPlanLayoutTest, WritesTheOneFloorSet) {
    const FloorElement lobby("Lobby", FloorElementKind::room, 32, 32, 288, 192, FloorDoorSide::south, 0.5,
                             {{FloorDoorSide::east, 0.25}}, true);
    const FloorElement hall("Hallway", FloorElementKind::hall, 32, 224, 576, 72);
    // The lobby is listed twice, and "Lobby" is also a staff name, to show that a name is written
    // once and the first element wins.
    const FloorPlan plan({lobby, hall, lobby}, true, {"Ann", "Lobby", "Bo"}, 0, 5);
    const QList<LayoutItemSet> sets = floorPlanToSets(plan);
    ASSERT_EQ(sets.size(), 1);
    const LayoutItemSet& set = sets[0];
    EXPECT_EQ(set.name(), "Floor");
    // Patient colour 0 differs from its default of 6 and is written; staff colour 5 is the default
    // and is left out.
    EXPECT_EQ(set.tag(), "floorplan;locked=1;pcolor=0;");
    EXPECT_EQ(set.foregroundColor(), "white");
    EXPECT_EQ(set.backgroundColor(), "black");
    ASSERT_EQ(set.items().size(), 4);  // one per name: Lobby, Hallway, Ann, Bo
    EXPECT_EQ(set.size(), 4);
    EXPECT_EQ(set.items()[0].tag(), "floor;x=32;y=32;w=288;h=192;door=S;at=0.50;doors=E:0.25;waiting;");
    // The door position is 1.0 here, the default, so there is no "at" part.
    EXPECT_EQ(set.items()[1].tag(), "floor;x=32;y=224;w=576;h=72;door=S;kind=hall;");
    EXPECT_EQ(set.items()[2].value(), "Ann");
    EXPECT_EQ(set.items()[2].tag(), "floor;kind=staff;");
    EXPECT_EQ(set.items()[3].value(), "Bo");
    for (qsizetype i = 0; i < set.items().size(); ++i) {
        // The sort order is the index in the list, with the staff after the elements.
        EXPECT_EQ(set.items()[i].sortOrder(), i);
        EXPECT_EQ(set.items()[i].sound(), "none");
    }
    // An unlocked plan has no "locked" part, and patient colour 6 is the default.
    EXPECT_EQ(floorPlanSetTag(FloorPlan({}, false, {}, 6, 9)), "floorplan;scolor=9;");
}

TEST(FloorPlanLayoutTest, RoundTrip) {
    // Positions are whole numbers and door positions have at most two decimals. The tag stores no
    // more than that, so other values would come back rounded and differ.
    const FloorElement room("Exam 1", FloorElementKind::room, -40, 8, 288, 192, FloorDoorSide::west, 0.25,
                            {{FloorDoorSide::north, 0.5}, {FloorDoorSide::east, 1.0}}, false);
    const FloorElement wait("Lobby", FloorElementKind::room, 320, 32, 96, 96, FloorDoorSide::north, 1.0, {}, true);
    const FloorElement hall("Hall", FloorElementKind::hall, 0, 300, 56, 400, FloorDoorSide::east, 0.0);
    const FloorPlan plan({room, wait, hall}, true, {"Ann", "Bo"}, 3, 0);
    const Layout layout = floorLayoutOf(floorPlanToSets(plan));
    const FloorPlan back = floorPlanFromLayout(&layout);
    EXPECT_TRUE(back.sameContentAs(plan));
    // Compares the elements on their own as well, so that their order is covered.
    EXPECT_EQ(back.elements(), plan.elements());
}

TEST(FloorPlanLayoutTest, ReaderMinimumsRoundingAndDefaults) {
    const Layout layout = floorLayoutOf(
        {floorSet("floorplan;", {
                                    floorItem("Small", "floor;x=1.5;y=-2.5;w=40;h=50;"),
                                    floorItem("Narrow hall", "floor;x=0;y=0;w=20;h=20;kind=HALL;doors=E:0.5;waiting;"),
                                    floorItem("At", "floor;x=0;y=0;w=100;h=100;at=1.5;door=n;"),
                                    floorItem("Below", "floor;x=0;y=0;w=100;h=100;at=-2;door=q;"),
                                    floorItem("Spots", "floor;x=0;y=0;w=100;h=100;doors=E:0.3, bad ,N:;"),
                                    floorItem("NoX", "floor;y=0;w=100;h=100;"),
                                    floorItem("BadX", "floor;x=abc;y=0;w=100;h=100;"),
                                    floorItem("NaN", "floor;x=nan;y=0;w=100;h=100;"),
                                    floorItem("   ", "floor;x=0;y=0;w=100;h=100;"),
                                    floorItem("NotFloor", "x=0;y=0;w=100;h=100;"),
                                })});
    const FloorPlan plan = floorPlanFromLayout(&layout);
    // The last five items are dropped: no x, x that is no number, x that is NaN, a blank name, and
    // a tag that does not begin with "floor".
    ASSERT_EQ(plan.elements().size(), 5);
    const FloorElement& small = plan.elements()[0];
    // 40 by 50 is raised to the minimum for rooms, 96 by 96; the hallway below goes from 20 to its
    // own minimum of 56.
    EXPECT_EQ(small.w(), 96);
    EXPECT_EQ(small.h(), 96);
    // Without "at" the door sits at 1.0, and without "door" it is on the south wall.
    EXPECT_EQ(small.doorAt(), 1.0);
    EXPECT_EQ(small.door(), FloorDoorSide::south);
    EXPECT_EQ(small.tag(), "floor;x=2;y=-3;w=96;h=96;door=S;");  // halves away from zero
    const FloorElement& hall = plan.elements()[1];
    EXPECT_TRUE(hall.isHall());
    EXPECT_EQ(hall.w(), 56);
    EXPECT_EQ(hall.h(), 56);
    // Extra doors and the waiting mark belong to rooms and are ignored for a hallway. Its kind is
    // recognised in capitals too.
    EXPECT_TRUE(hall.extraDoors().isEmpty());
    EXPECT_FALSE(hall.waiting());
    // 1.5 is limited to 1.0, and the small "n" still means north.
    EXPECT_EQ(plan.elements()[2].doorAt(), 1.0);
    EXPECT_EQ(plan.elements()[2].door(), FloorDoorSide::north);
    // -2 is limited to 0.0, and the unknown side "q" becomes south. Since 0.00 is not the default,
    // it is written again.
    EXPECT_EQ(plan.elements()[3].doorAt(), 0.0);
    EXPECT_EQ(plan.elements()[3].tag(), "floor;x=0;y=0;w=100;h=100;door=S;at=0.00;");
    // "bad" has no colon and "N:" no number; they are skipped without losing the valid door before
    // them.
    EXPECT_EQ(plan.elements()[4].extraDoors(), (QList<FloorDoorSpot>{{FloorDoorSide::east, 0.3}}));
}

TEST(FloorPlanLayoutTest, ColoursLockAndSetsThatCount) {
    // An unusable colour falls back to the default, 6 for patients and 5 for staff: 12 and -1 are
    // out of range and "ab" is no number. 0 is a valid colour and must not be taken for "not set".
    struct Case {
        const char* tag;
        int patient;
        int staff;
    } cases[] = {{"floorplan;pcolor=12;", 6, 5}, {"floorplan;pcolor=ab;", 6, 5}, {"floorplan;pcolor=0;", 0, 5},
                 {"floorplan;scolor=9;", 6, 9},  {"floorplan;scolor=-1;", 6, 5}, {"FloorPlan;pcolor=+3;", 3, 5}};
    for (const auto& c : cases) {
        // The set is called "x", so here the tag alone marks it as a floor set.
        const Layout layout = floorLayoutOf({floorSet(QString::fromLatin1(c.tag), {}, "x")});
        const FloorPlan plan = floorPlanFromLayout(&layout);
        EXPECT_EQ(plan.patientColor(), c.patient) << c.tag;
        EXPECT_EQ(plan.staffColor(), c.staff) << c.tag;
    }

    // The third set has no "floorplan" in its tag and counts by its name "Floor"; the second has
    // neither and is ignored.
    const Layout two = floorLayoutOf({
        floorSet("floorplan;locked=1;pcolor=2;",
                 {floorItem("A", "floor;x=0;y=0;w=100;h=100;"), floorItem("Ann", "floor;kind=staff;")}),
        floorSet("other;", {floorItem("Ignored", "floor;x=0;y=0;w=100;h=100;")}, "Board"),
        floorSet("pcolor=4;scolor=1;",
                 {floorItem("A", "floor;x=500;y=0;w=100;h=100;"), floorItem("Ann", "floor;x=0;y=0;w=100;h=100;"),
                  floorItem("B", "floor;x=0;y=0;w=100;h=100;")}),
    });
    const FloorPlan plan = floorPlanFromLayout(&two);
    EXPECT_TRUE(plan.locked());
    // A later set replaces the colour, 2 by 4, but the lock stays, since the later tag does not
    // mention it.
    EXPECT_EQ(plan.patientColor(), 4);
    EXPECT_EQ(plan.staffColor(), 1);
    ASSERT_EQ(plan.elements().size(), 2);
    EXPECT_EQ(plan.elements()[0].x(), 0);  // the first "A" survives
    EXPECT_EQ(plan.elements()[1].name(), "B");
    // A later room of the same name does not turn her into an element.
    EXPECT_EQ(plan.staff(), QStringList({"Ann"}));  // read first as staff

    // No layout gives the same plan as a new one.
    EXPECT_TRUE(floorPlanFromLayout(nullptr).sameContentAs(FloorPlan()));
}
