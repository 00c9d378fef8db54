// The floor plan's kept picture: every frame drawn through it is the frame
// drawn whole, pixel for pixel, after the changes a busy day brings (zoom,
// glow, a person dragged, a person moved, a room selected), and a frame redraws
// only what changed.

#include "widgets/floor/plan/floor_plan_layers.h"
#include "floor_layers_frames.h"
#include "floor_plan_view_fixture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <utility>

using namespace corvane;
using namespace corvane::testing;
using widgets::floor::FloorViewport;

namespace {

// A busy corner of the plan: a glowing room, a blocked room, a lit staff member and three patients.
widgets::FloorViewInputs floorLayersData(FloorViewFixture& f) {
    // p1 is already in the fixture's data; the lines below add the others. Ana is both in the
    // people and among the incoming staff, and she stands in the glowing room, so lit parts
    // overlap.
    widgets::FloorViewInputs in = f.data(false);
    in.incomingRoom = QStringLiteral("Exam 2");
    in.incomingStaff = {QStringLiteral("Ana")};
    in.people.insert("s:Ana", floorStaff("Ana", QStringLiteral("Exam 2")));
    in.people.insert("p2", floorPatient(2, QStringLiteral("Exam 1")));
    in.people.insert("p3", floorPatient(3, QStringLiteral("Hallway")));
    in.roomStates.insert("Exam 1", models::RoomStateEntry(floorTestNow().addSecs(-300), "blocked", "Blocked"));
    return in;
}

// One named change to the view. Steps run one after another on the same fixture, so each builds on
// what earlier ones left, and a drag can stay open across several frames.
struct FloorLayersStep {
    const char* what;
    std::function<void(FloorViewFixture&)> change;
};

// Applies each step, then draws the same state three ways: the lit parts through the kept picture,
// the full view through it, and the full view without it. The last is the reference for the other
// two. It returns void because ASSERT_TRUE needs that.
void floorLayersCompare(FloorViewFixture& f, const QList<FloorLayersStep>& steps) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get(), kSpyWaitMs));
    f.view->setGlowValueForFrame(0.3);
    FloorViewport* viewport = f.view->viewport();
    for (const FloorLayersStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(f);
        // The glow runs on the real clock while events are handled: each frame is drawn at one moment.
        const double glow = f.view->glowValue();
        // Only the lit parts first, as the pulse draws them; then the whole view.
        f.view->setGlowValueForFrame(glow);
        // Read after the glow is fixed, so the region belongs to the very frame that is drawn with
        // it.
        const QRegion lit = f.view->litRegion();
        // This frame must come before the full one. It then meets a kept picture that still holds
        // the previous step; after a full frame the change would already be taken in and the
        // partial path hardly tested.
        const QImage litOnly = floorLayersFrame(viewport, true, lit);
        f.view->setGlowValueForFrame(glow);
        const QImage kept = floorLayersFrame(viewport, true);
        f.view->setGlowValueForFrame(glow);
        const QImage whole = floorLayersFrame(viewport, false);
        EXPECT_EQ(floorLayersFirstDifference(kept, whole).toStdString(), "");
        // Compared only inside the lit region, since nothing outside it was asked to be drawn in
        // that frame.
        EXPECT_EQ(floorLayersFirstDifference(litOnly, whole, lit).toStdString(), "") << "the pulse's own frame";
    }
}

TEST(FloorPlanLayers, FramesThroughTheKeptPictureMatchFramesDrawnWhole) {
    using Step = FloorLayersStep;
    // zoomCenter() takes a factor, so dividing the wanted zoom by the current one reaches an
    // absolute value: from 0.6, a factor of 0.5 gives 0.3. The token is pressed in one step and
    // released two steps later, so the frames between are drawn in the middle of a drag.
    const QList<Step> steps{
        {"first frame", [](FloorViewFixture&) {}},
        {"zoom 0.3", [](FloorViewFixture& f) { f.view->zoomCenter(0.3 / f.view->camera().zoom); }},
        {"zoom 1", [](FloorViewFixture& f) { f.view->zoomCenter(1 / f.view->camera().zoom); }},
        {"glow moves on", [](FloorViewFixture& f) { f.view->setGlowValueForFrame(0.8); }},
        {"a person moves to another room",
         [](FloorViewFixture& f) {
             auto in = f.view->data();
             // Inserting under an existing key replaces the entry, so p2 leaves Exam 1 and appears
             // in Exam 2. Both rooms have to be redrawn.
             in.people.insert("p2", floorPatient(2, QStringLiteral("Exam 2")));
             f.view->setData(in);
         }},
        {"a token is dragged over a room",
         [](FloorViewFixture& f) {
             // Looked up in the view at this moment rather than fixed, because the people added
             // and moved by now share the rooms with p1.
             const QPoint from = f.at(floorLayersTokenPoint(*f.view, "p1"));
             f.press(from);
             f.move(from + QPoint(12, 0));
             f.move(f.at({550, 100}));
         }},
        {"the dragged token moves on",
         [](FloorViewFixture& f) {
             f.move(f.at({200, 280}));
         }},
        {"the token is dropped",
         [](FloorViewFixture& f) {
             f.release(f.at({200, 280}));
         }},
        {"the clock moves a minute", [](FloorViewFixture& f) { *f.now = f.now->addSecs(61); }},
        {"a lit person waits in the strip",
         [](FloorViewFixture& f) {
             auto in = f.view->data();
             // No room puts Ana in the strip, so the lit part moves out of the plan and the place
             // she left must be redrawn without her.
             in.people.insert("s:Ana", floorStaff("Ana", std::nullopt));
             f.view->setData(in);
         }},
        {"zoom 2", [](FloorViewFixture& f) { f.view->zoomCenter(2 / f.view->camera().zoom); }},
        {"glow at its lowest", [](FloorViewFixture& f) { f.view->setGlowValueForFrame(0.0); }},
    };
    FloorViewFixture f;
    f.make(floorLayersData(f), f.env());
    floorLayersCompare(f, steps);
}

TEST(FloorPlanLayers, DesignFramesThroughTheKeptPictureMatchFramesDrawnWhole) {
    using Step = FloorLayersStep;
    const QList<Step> steps{
        {"a room is selected",
         [](FloorViewFixture& f) {
             f.press(f.at({550, 60})), f.release(f.at({550, 60}));
         }},
        {"the room is dragged",
         [](FloorViewFixture& f) {
             f.press(f.at({550, 60}));
             f.move(f.at({560, 60}));
             f.move(f.at({600, 90}));
         }},
        {"the room moves over the hallway",
         [](FloorViewFixture& f) {
             f.move(f.at({620, 330}));
         }},
        {"the room is dropped",
         [](FloorViewFixture& f) {
             f.release(f.at({620, 330}));
         }},
        {"the saved plan comes back",
         [](FloorViewFixture& f) {
             auto in = f.view->data();
             // Guards last() on an empty list. The assertion leaves only this lambda, so the
             // frames of the step are still compared.
             ASSERT_FALSE(f.host->saved.isEmpty());
             // The saved plan is handed back through setData(), as a host would after storing it,
             // and the frame must match with the room at its saved place.
             in.plan = f.host->saved.last();
             f.view->setData(in);
         }},
    };
    FloorViewFixture f;
    auto in = floorLayersData(f);
    in.plan = twoRoomPlan(false);
    f.make(in, f.env());
    floorLayersCompare(f, steps);
}

TEST(FloorPlanLayers, AChangeOfAnyPaintedFieldOfARoomsLookRedrawsItsBox) {
    using widgets::floor::FloorElementLook;
    using widgets::floor::FloorLayerElement;
    using widgets::floor::FloorPlanLayers;
    // Each entry alters exactly one field of the look. A field missing from the comparison of old
    // and new would leave a stale picture on screen, and its name in the trace shows which one.
    const QList<std::pair<const char*, std::function<void(FloorElementLook&)>>> changes{
        {"fill", [](FloorElementLook& l) { l.fill = Qt::red; }},
        {"name", [](FloorElementLook& l) { l.name = QStringLiteral("Exam 9"); }},
        {"muted", [](FloorElementLook& l) { l.muted = Qt::red; }},
        {"face", [](FloorElementLook& l) { l.face = Qt::red; }},
        {"head count", [](FloorElementLook& l) { l.headCount = 2; }},
    };
    // The same key goes into every update, so whatever is redrawn comes from the change to the
    // room and not from the view.
    const widgets::floor::FloorLayerKey key{QSize(200, 100), 1, 1, QPointF(), 0, QString()};
    // Nothing needs to be painted here: the test looks only at which region the layers chose to
    // redraw.
    const auto nothing = [](QPainter&, const QRegion&) {};
    FloorLayerElement room;
    room.look.name = QStringLiteral("Exam 1");
    room.bounds = QRect(10, 10, 50, 40);
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Fresh layers for each field, so that no change is measured against what an earlier one
        // left.
        FloorPlanLayers layers;
        // The first update fills the empty picture; the second, with equal input, shows that a
        // still room costs nothing. Only then does a redraw after the change prove anything.
        layers.update(key, {room}, {}, nothing, nothing);
        layers.update(key, {room}, {}, nothing, nothing);
        EXPECT_TRUE(layers.lastRepaint().isEmpty()) << "nothing changed";
        FloorLayerElement changed = room;
        change(changed.look);
        layers.update(key, {changed}, {}, nothing, nothing);
        // Exactly the room's box, here 50 by 40 at (10, 10): less would leave old pixels, and more
        // would be wasted work.
        EXPECT_EQ(layers.lastRepaint(), QRegion(room.bounds));
    }
}

TEST(FloorPlanLayers, AGlowFrameRedrawsOnlyTheLitPartsAndAStillFrameNothing) {
    FloorViewFixture f;
    auto in = floorLayersData(f);
    // Exam 3 is neither lit nor next to anything lit: it starts at x = 800, 100 units beyond the
    // right edge of the glowing Exam 2 at 700. That makes it the witness for a room that must stay
    // as drawn.
    in.plan = models::FloorPlan({models::FloorElement("Exam 1", models::FloorElementKind::room, 0, 0, 300, 200),
                                 models::FloorElement("Exam 2", models::FloorElementKind::room, 400, 0, 300, 200),
                                 models::FloorElement("Exam 3", models::FloorElementKind::room, 800, 0, 300, 200),
                                 models::FloorElement("Hallway", models::FloorElementKind::hall, 0, 240, 1100, 96)},
                                true);
    f.make(in, f.env());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get(), kSpyWaitMs));
    f.view->setGlowValueForFrame(0.3);
    FloorViewport* viewport = f.view->viewport();
    const QRegion view(viewport->rect());
    // Showing the window may already have filled the kept picture, so it is dropped to make the
    // next frame a true first one.
    viewport->dropLayers();
    floorLayersFrame(viewport, true);
    EXPECT_EQ(viewport->layers().lastRepaint(), view) << "the first frame draws all";

    floorLayersFrame(viewport, true);
    EXPECT_TRUE(viewport->layers().lastRepaint().isEmpty()) << "nothing changed";

    f.view->setGlowValueForFrame(0.6);
    const QRegion lit = f.view->litRegion();
    floorLayersFrame(viewport, true, lit);
    const QRegion redrawn = viewport->layers().lastRepaint();
    // Checked first, because an empty region would also pass the test below that nothing outside
    // the lit parts was redrawn.
    EXPECT_FALSE(redrawn.isEmpty());
    EXPECT_TRUE(redrawn.subtracted(lit).isEmpty()) << "only what glows";
    // The room's opposite corners mapped to the view, to compare with a region that is in viewport
    // pixels.
    const QRect exam3 = QRectF(f.at({800, 0}), f.at({1100, 200})).toRect();
    EXPECT_FALSE(redrawn.intersects(exam3)) << "a room far from the glow stays as drawn";

    // A new zoom moves and scales everything at once, so no part of the kept picture can be used
    // again.
    f.view->zoomCenter(1.1);
    floorLayersFrame(viewport, true);
    EXPECT_EQ(viewport->layers().lastRepaint(), view) << "a zoom draws all";
}

}  // namespace
