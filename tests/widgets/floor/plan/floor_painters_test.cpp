// The floor plan's drawing checked by its geometry and looks, by value: hatch
// lines, hallway wall pieces and gap patches, door leaves and arcs, the glow's
// halo and pulse, ripple rings, the dot grid's step, outline priority and the
// faded room.

#include "floor_plan_view_fixture.h"
#include "models/floor/floor_geometry.h"
#include "widgets/floor/plan/floor_element_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::widgets::floor;
using models::FloorCut;
using models::FloorDoorSide;

namespace {

// Each line runs from (x0, height) on the bottom edge up to (x0 + height, 0). Starting at x0 =
// -height covers the top left corner; here the next x0 would be 44, past the width of 40. A width
// that is not a number yields no lines.
TEST(FloorPainters, HatchLinesRiseSixteenApartAcrossTheRoom) {
    const QList<QLineF> lines = hatchLines(40, 20);
    // x0 = -20, -4, 12, 28.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.first(), QLineF(-20, 20, 0, 0));
    EXPECT_EQ(lines.last(), QLineF(28, 20, 48, 0));
    EXPECT_TRUE(hatchLines(std::nan(""), 20).isEmpty());
}

// Pieces are the stretches of wall left between cuts, as start and end along its length. Cuts may
// come in any order and overlap: 150 to 200 with 100 to 160 act as one cut from 100 to 200. A cut
// nested in a longer one must not pull the end back from 300 to 200, and cuts past the ends leave
// no empty or negative piece.
TEST(FloorPainters, HallwayWallsBreakAtTheirCuts) {
    struct Case {
        const char* what;
        QList<FloorCut> cuts;
        QList<WallPiece> pieces;
    } cases[] = {
        {"no cuts", {}, {{0, 400}}},
        {"one cut", {{FloorDoorSide::north, 100, 136, 0}}, {{0, 100}, {136, 400}}},
        {"unordered and overlapping",
         {{FloorDoorSide::north, 150, 200, 0}, {FloorDoorSide::north, 100, 160, 0}},
         {{0, 100}, {200, 400}}},
        {"beyond the ends", {{FloorDoorSide::north, -20, 30, 0}, {FloorDoorSide::north, 380, 450, 0}}, {{30, 380}}},
        {"inside an earlier cut",
         {{FloorDoorSide::north, 100, 300, 0}, {FloorDoorSide::north, 150, 200, 0}},
         {{0, 100}, {300, 400}}},
    };
    for (const Case& c : cases) EXPECT_EQ(wallPieces(c.cuts, 400), c.pieces) << c.what;
    using models::FloorElement;
    using models::FloorElementKind;
    // A hallway has walls only along its longer axis: 400 × 96 gets north and south, 96 × 400 gets
    // west and east.
    EXPECT_EQ(hallWallSides(FloorElement("H", FloorElementKind::hall, 0, 0, 400, 96)),
              (QList<FloorDoorSide>{FloorDoorSide::north, FloorDoorSide::south}));
    EXPECT_EQ(hallWallSides(FloorElement("V", FloorElementKind::hall, 0, 0, 96, 400)),
              (QList<FloorDoorSide>{FloorDoorSide::west, FloorDoorSide::east}));
    // A gap joins the floors outward: above the top strip, right of the right strip.
    EXPECT_EQ(hallGapPatch({FloorDoorSide::north, 10, 50, 8}, 400, 96), QRectF(10, -8.5, 40, 14.5));
    // The patch spans the 6 units of wall strip, the gap and half a unit more: from 96 - 6 = 90 to
    // 96 + 4 + 0.5 = 100.5, hence 10.5 wide. The cut's 10 to 50 gives the height of 40. With no
    // gap there is no patch.
    EXPECT_EQ(hallGapPatch({FloorDoorSide::east, 10, 50, 4}, 96, 400), QRectF(90, 10, 10.5, 40));
    EXPECT_FALSE(hallGapPatch({FloorDoorSide::east, 10, 50, 0}, 96, 400));
}

TEST(FloorPainters, DoorsStandAjarWhenShutAndTheirArcFollowsTheLeaf) {
    // The hinge is (100, 197), the leaf is 136 - 100 = 36 long, and the swing is a negative
    // quarter turn, which goes upwards because y grows downwards.
    const models::FloorDoor door{FloorDoorSide::south, 100, 197, 136, 197, -std::numbers::pi / 2};
    // Shut: 8 % of the swing.
    const QPointF shut = doorLeafTip(door, 0);
    const double shutAngle = std::atan2(shut.y() - 197, shut.x() - 100);
    EXPECT_NEAR(shutAngle, -std::numbers::pi / 2 * 0.08, 1e-9);
    EXPECT_NEAR(std::hypot(shut.x() - 100, shut.y() - 197), 36, 1e-9);
    // Open: a quarter turn into the room (upwards on screen).
    const QPointF open = doorLeafTip(door, 1);
    EXPECT_NEAR(open.x(), 100, 1e-9);
    EXPECT_NEAR(open.y(), 161, 1e-9);
    // The arc's degrees run the other way from the door's radians: 90 points up on screen and a
    // negative sweep turns clockwise, as in Qt's arc drawing. The circle is the hinge plus and
    // minus 36, and the opening reaches 4 to each side of the wall line at y = 197.
    const DoorArc arc = doorArc(door, 1);
    EXPECT_NEAR(arc.startDegrees, 90, 1e-9) << "starts at the leaf's tip";
    EXPECT_NEAR(arc.sweepDegrees, -90, 1e-9) << "and sweeps back to the wall";
    EXPECT_EQ(arc.circle, QRectF(64, 161, 72, 72));
    EXPECT_EQ(doorOpening(door), QRectF(100, 193, 36, 8));
}

// The pulse is equal at phases 0 and 1, so a repeating cycle has no jump, and it peaks half way.
// With the flag off the phase is ignored and the glow stays at 1.
TEST(FloorPainters, TheGlowPulsesBetweenThirtyFiveAndFullAndRestsFull) {
    EXPECT_DOUBLE_EQ(pulseValue(0.3, false), 1.0);
    EXPECT_NEAR(pulseValue(0.0, true), 0.35, 1e-9);
    EXPECT_NEAR(pulseValue(1.0, true), 0.35, 1e-9);
    EXPECT_NEAR(pulseValue(0.5, true), 1.0, 1e-9);
    // At full pulse the halo grows the room by 22 on every side: 100 + 44 = 144 and 50 + 44 = 94.
    EXPECT_EQ(glowHaloRect(100, 50, 1), QRectF(-22, -22, 144, 94));
    EXPECT_DOUBLE_EQ(glowHaloWidth(0.35), 14 * 0.35 + 18);
    // The three rings are a third of a cycle apart, and a radius is (2.4 × phase + 0.6) × 20. At
    // time 0 the first is 12 and the last, at phase 2/3, is 44.
    const QList<RippleRing> rings = rippleRings(0);
    ASSERT_EQ(rings.size(), 3);
    EXPECT_DOUBLE_EQ(rings.at(0).radius, 12);
    EXPECT_DOUBLE_EQ(rings.at(0).strokeAlpha, 0.85);
    EXPECT_NEAR(rings.at(2).radius, (2.4 * 2 / 3 + 0.6) * 20, 1e-9);
}

// The step is 32 plan units times the zoom, so 0.3 falls short of 12 pixels and 0.4 gives 12.8.
// The origin is the pan plus half a step, wrapped into one step: 16.4 becomes 3.6 and 1.4 stays. A
// pan that is not a number gives no grid.
TEST(FloorPainters, TheGridShowsFromATwelvePixelStep) {
    EXPECT_FALSE(gridLayout({0, 0}, 0.3)) << "a 9.6 px step";
    const auto grid = gridLayout({10, -5}, 0.4);
    ASSERT_TRUE(grid);
    EXPECT_DOUBLE_EQ(grid->step, 12.8);
    EXPECT_NEAR(grid->origin.x(), std::fmod(10 + 6.4, 12.8), 1e-9);
    EXPECT_NEAR(grid->origin.y(), std::fmod(-5 + 6.4, 12.8), 1e-9);
    EXPECT_FALSE(gridLayout({std::nan(""), 0}, 1));
}

TEST(FloorPainters, OutlinesFollowTheirPriorityAndForeignRoomsFade) {
    FloorViewFixture f;
    auto in = f.data(false);
    // Exam 2 is left out of the names but still drawn, and it is both incoming and blocked, so
    // several looks compete for one room: incoming takes the outline while blocked keeps the
    // hatch.
    in.roomNames = {"Exam 1"};
    in.incomingRoom = QStringLiteral("Exam 2");
    in.roomStates.insert("Exam 2", models::RoomStateEntry(floorTestNow(), "blocked", "Blocked"));
    in.roomStates.insert("Exam 1", models::RoomStateEntry(floorTestNow(), "inUse", "In use"));
    auto& view = f.make(in, f.env());
    const FloorColors colors = FloorColors::of(ui::classicDimTheme());
    const auto exam2 = view.lookOf("Exam 2");
    ASSERT_TRUE(exam2);
    EXPECT_EQ(exam2->outline, colors.incoming);
    EXPECT_EQ(exam2->glow, colors.incoming);
    EXPECT_EQ(exam2->hatch, colors.cardMuted) << "blocked rooms are hatched";
    EXPECT_DOUBLE_EQ(exam2->opacity, kFadedOpacity) << "no longer a room of the board";
    // A refused drop outlines in danger even on the incoming room, which still glows.
    f.press(f.at({44, 132}));
    f.move(f.at({550, 100}));
    f.release(f.at({550, 100}));
    // The look is asked for again because exam2 is a copy taken before the drop.
    EXPECT_EQ(view.lookOf("Exam 2")->outline, colors.danger);
    EXPECT_EQ(view.lookOf("Exam 2")->glow, colors.incoming);
    const auto exam1 = view.lookOf("Exam 1");
    EXPECT_DOUBLE_EQ(exam1->opacity, 1.0);
    EXPECT_DOUBLE_EQ(exam1->doorOpenness, 0.0) << "a room in use starts shut";
    EXPECT_EQ(exam1->headCount, 1);
    EXPECT_EQ(exam1->stateLabel, "In use");
    EXPECT_FALSE(view.lookOf("Hallway")->hatch);
}

TEST(FloorPainters, DoorsSwingOpenOverFiveHundredFiftyMilliseconds) {
    FloorViewFixture f;
    auto in = f.data(false);
    in.roomStates.insert("Exam 1", models::RoomStateEntry(floorTestNow(), "inUse", "In use"));
    auto& view = f.make(in, f.env());
    EXPECT_DOUBLE_EQ(view.doorOpenness("Exam 1"), 0.0);
    in.roomStates.remove("Exam 1");
    view.setData(in);
    // The swing starts when the new data arrives, and the test's clock has not moved since, so the
    // door is still shut. Opening then depends only on that clock: 275 of 550 ms is the curve's
    // midpoint.
    EXPECT_DOUBLE_EQ(view.doorOpenness("Exam 1"), 0.0);
    *f.now = floorTestNow().addMSecs(275);
    EXPECT_NEAR(view.doorOpenness("Exam 1"), 0.5, 1e-6) << "half way by the ease-in-out curve";
    *f.now = floorTestNow().addMSecs(550);
    EXPECT_DOUBLE_EQ(view.doorOpenness("Exam 1"), 1.0);
}

}  // namespace

namespace {

TEST(FloorPainters, AHugeBlockedRoomHatchesOnlyWhatIsVisible) {
    const QList<QLineF> all = hatchLines(400, 100);
    // The visible box has corner sums x + y from 200 + 0 to 250 + 100 = 350, which are the bounds
    // used below.
    const QList<QLineF> seen = hatchLines(400, 100, QRectF(200, 0, 50, 100));
    EXPECT_LT(seen.size(), all.size());
    // Every line that crosses the visible part is kept: x + y on it is x0 + 100.
    for (const QLineF& line : all) {
        const double sum = line.x1() + 100;
        if (sum >= 200 && sum <= 350) {
            // Finding the same line in both lists means clipping keeps the whole room's 16-unit
            // steps; starting afresh at the visible edge would shift the hatch as the view moves.
            EXPECT_TRUE(seen.contains(line)) << line.x1();
        }
    }
    // Unclipped, this room would need about 2,000,000 / 16 = 125,000 lines; the visible square
    // needs about 2000 / 16 = 125, so 200 leaves some slack.
    EXPECT_LT(hatchLines(1e6, 1e6, QRectF(0, 0, 1000, 1000)).size(), 200);
}

}  // namespace
