// The floor plan view's life cycle over a fake host: the clock and the glow
// follow the people and the screen's say on animating, selections go with the
// data, the refit rules, the pane's width, and hostile plans.

#include "floor_plan_view_fixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>
#include <limits>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Drives a real FloorPlanView through the fixture and checks what it does as its inputs,
// visibility, size and pointer events change. The tests keep a local `in`, edit it and hand it
// over with setData, because editing the local value alone does not reach the view. Time has two
// halves: `now` is what the view reads, `timers` is what makes it look again. The coroutine here
// plays the stored pane width; it takes the width by value and finishes without suspending, so the
// result can be read right after make.
QCoro::Task<double> answer(double width) { co_return width; }

// The clock needs three things at once: a reason to tick, leave to animate and a visible view. The
// test takes one away at a time and gives it back, so a failure points at the condition that
// broke.
TEST(FloorPlanLifecycle, TheClockRunsWhilePeopleAreOnTheFloorAndTheViewMayAnimate) {
    FloorViewFixture f;
    auto in = f.data(false);
    in.people.clear();
    auto& view = f.make(in, f.env());
    EXPECT_FALSE(view.clockRunning()) << "nobody on the floor, nobody at lunch";
    in.people.insert("p1", floorPatient(1, QStringLiteral("Exam 1")));
    view.setData(in);
    EXPECT_TRUE(view.clockRunning());
    view.setMayAnimate(false);
    EXPECT_FALSE(view.clockRunning()) << "a covered screen runs no clock";
    view.setMayAnimate(true);
    EXPECT_TRUE(view.clockRunning());
    view.hide();
    EXPECT_FALSE(view.clockRunning()) << "a hidden view runs no clock";
    view.show();
    EXPECT_TRUE(view.clockRunning());
    // Inserting under "p1" again replaces the entry, so the floor holds a single person, who is
    // marked gone.
    in.people.insert("p1", floorPatient(1, QStringLiteral("Exam 1")).copyWith({.gone = true}));
    view.setData(in);
    EXPECT_FALSE(view.clockRunning()) << "checked out";
    // Someone at lunch keeps the clock going.
    in.staffDays = models::StaffDays().lunch("Ana", floorTestNow());
    view.setData(in);
    EXPECT_TRUE(view.clockRunning());
}

TEST(FloorPlanLifecycle, TheGlowRunsWhileSomethingIsLitAndRestsAtFullStrength) {
    FloorViewFixture f;
    auto in = f.data(false);
    in.patientButtons = {
        models::RoomStateButton({.id = "wait", .label = "Waiting", .tone = 1, .countdown = std::chrono::seconds(300)})};
    // The state matches the button's id, which ties the countdown to this patient. floorPatient
    // sets movedAt 120 s before the test's start, so 180 of the 300 s are left.
    in.people.insert("p1", floorPatient(1, QStringLiteral("Exam 1")).copyWith({.state = QStringLiteral("wait")}));
    auto& view = f.make(in, f.env());
    EXPECT_FALSE(view.glowRunning()) << "moved two minutes ago: three left";
    // The clock ticks on; once the countdown runs out the glow starts.
    *f.now = floorTestNow().addSecs(180);
    // Moving `now` makes it 120 + 180 = 300 s since the move, the whole countdown, but a changed
    // time wakes nothing; a timer has to fire before the view reads it.
    f.timers->advance(1000);
    EXPECT_TRUE(view.glowRunning());
    EXPECT_FALSE(view.litRegion().isEmpty()) << "only the lit token repaints with the pulse";
    // The view is 1000 wide, so this bound fails if the lit region grows to cover all of it.
    EXPECT_LT(view.litRegion().boundingRect().width(), 400);
    // A patient without a state has no countdown. The glow must then stop at 1.0, not at whatever
    // point of the pulse it had reached.
    in.people.insert("p1", floorPatient(1, QStringLiteral("Exam 1")));
    view.setData(in);
    EXPECT_FALSE(view.glowRunning());
    EXPECT_DOUBLE_EQ(view.glowValue(), 1.0);
    // An incoming room lights the glow by itself, with no countdown on the floor.
    in.incomingRoom = QStringLiteral("Exam 2");
    view.setData(in);
    EXPECT_TRUE(view.glowRunning());
    view.setMayAnimate(false);
    EXPECT_FALSE(view.glowRunning()) << "no animation on a covered screen";
}

TEST(FloorPlanLifecycle, SelectionsGoWithTheDataAndLockingClearsThem) {
    FloorViewFixture f;
    auto in = f.data(true);
    auto& view = f.make(in, f.env());
    // at() converts through the camera as it is at the call, so points can be given in plan units:
    // (550, 100) is the middle of Exam 2, which spans 400 to 700.
    f.press(f.at({550, 100}));
    f.release(f.at({550, 100}));
    ASSERT_EQ(view.selection().selectedName, QStringLiteral("Exam 2"));
    in.plan = in.plan.without("Exam 2");
    view.setData(in);
    EXPECT_FALSE(view.selection().selectedName) << "the room was deleted";
    f.press(f.at({150, 60}));
    f.release(f.at({150, 60}));
    ASSERT_EQ(view.selection().selectedName, QStringLiteral("Exam 1"));
    // canDesign stays true, so the lock alone has to end design mode and drop the selection.
    in.plan = in.plan.copyWith({.locked = true});
    view.setData(in);
    EXPECT_FALSE(view.selection().selectedName) << "locking the plan";
    EXPECT_FALSE(view.design());
    EXPECT_EQ(f.viewport()->cursor().shape(), Qt::ArrowCursor) << "the grab hand is for design";
}

TEST(FloorPlanLifecycle, FitRules) {
    FloorViewFixture f;
    auto in = f.data(false);
    const models::FloorPlan plan = in.plan;
    in.plan = models::FloorPlan();
    auto& view = f.make(in, f.env());
    EXPECT_DOUBLE_EQ(view.camera().zoom, 1.0);
    EXPECT_EQ(view.camera().pan, QPointF());
    EXPECT_FALSE(view.camera().fitted);
    in.plan = plan;
    view.setData(in);
    EXPECT_TRUE(view.camera().fitted) << "the first plan after an empty one is fitted";
    const double fitted = view.camera().zoom;
    // A scroll pans without counting as the user's move: a resize still refits.
    QWheelEvent wheel(QPointF(100, 100), f.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so the camera can be checked on the next line.
    QApplication::sendEvent(f.viewport(), &wheel);
    EXPECT_FALSE(view.camera().userMoved);
    view.resize(600, 500);
    EXPECT_NE(view.camera().zoom, fitted) << "refitted to the smaller view";
    const double smaller = view.camera().zoom;
    // A drag pan is the user's: the next resize keeps zoom and pan.
    f.drag(QPoint(10, 10), QPoint(60, 40));
    // The drag starts near the corner on bare floor, in viewport pixels. Begun on a room of this
    // locked plan it would pan nothing.
    EXPECT_TRUE(view.camera().userMoved);
    const QPointF pan = view.camera().pan;
    // The view grows again, so a refit would change the zoom; the same zoom and pan show that none
    // happened.
    view.resize(1000, 700);
    EXPECT_DOUBLE_EQ(view.camera().zoom, smaller);
    EXPECT_EQ(view.camera().pan, pan);
    // Opening the pane refits even so.
    f.press(f.at({550, 100}));
    f.release(f.at({550, 100}));
    EXPECT_TRUE(view.paneShown());
    EXPECT_NE(view.camera().pan, pan);
}

TEST(FloorPlanLifecycle, ThePaneWidthIsClampedAndStoredOnceOnRelease) {
    struct Case {
        double stored;
        double opened;
    } cases[] = {{100, 220}, {900, 560}, {300, 300}, {std::nan(""), 264}};
    // Stored widths are held to 220 to 560: 100 opens at 220, 900 at 560, and 300 passes
    // unchanged. NaN compares false with both limits, so it needs its own way out and gives the
    // default, 264.
    for (const Case& c : cases) {
        FloorViewFixture f;
        auto env = f.env();
        const double stored = c.stored;
        env.loadPaneWidth = [stored] { return answer(stored); };
        auto& view = f.make(f.data(true), env);
        EXPECT_DOUBLE_EQ(view.paneWidth(), c.opened) << c.stored;
    }
    FloorViewFixture f;
    auto& view = f.make(true);
    auto* handle = view.findChild<QWidget*>("floor-pane-handle");
    ASSERT_TRUE(handle);
    EXPECT_DOUBLE_EQ(view.paneWidth(), 264);
    // The handle moves with the pane: the pointer's screen position is what counts.
    const QPoint start = handle->mapToGlobal(QPoint(6, 100));
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(6, 100));
    // The local point is worked out afresh for each move, since the handle may have shifted under
    // the pointer. A point computed once would be off by the distance already travelled.
    QTest::mouseMove(handle, handle->mapFromGlobal(start + QPoint(25, 0)));
    QTest::mouseMove(handle, handle->mapFromGlobal(start + QPoint(50, 0)));
    EXPECT_DOUBLE_EQ(view.paneWidth(), 314);
    EXPECT_TRUE(f.host->paneWidths.isEmpty()) << "not while dragging";
    // 264 - 400 is -136, so the lower limit holds the pane at 220.
    QTest::mouseMove(handle, handle->mapFromGlobal(start + QPoint(-400, 0)));
    EXPECT_DOUBLE_EQ(view.paneWidth(), 220);
    // Back at +50 the width is 264 + 50 = 314 again, counted from where the drag began. Added to
    // the clamped 220, this step of 450 would end at the upper limit, 560.
    QTest::mouseMove(handle, handle->mapFromGlobal(start + QPoint(50, 0)));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(start + QPoint(50, 0)));
    EXPECT_EQ(f.host->paneWidths, QList<double>{314});
    EXPECT_TRUE(view.camera().fitted);
}

TEST(FloorPlanLifecycle, HostilePlansDrawAndFitWithoutHarm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using models::FloorElement;
    using models::FloorElementKind;
    QList<FloorElement> many;
    // 70 columns, 120 apart; i / 70 is integer division, so the elements fill rows 0 to 71. R0 is
    // a hall, because 0 % 50 is 0.
    for (int i = 0; i < 5000; ++i)
        many.append(FloorElement(QStringLiteral("R%1").arg(i),
                                 i % 50 == 0 ? FloorElementKind::hall : FloorElementKind::room, (i % 70) * 120.0,
                                 (i / 70) * 120.0, 112, 112));
    // NaN spoils comparisons and sums, and 1e308 fits a double while twice that is infinity, so
    // bounds, centres and scales can all go wrong here. The last plan tests sheer number instead.
    const QList<models::FloorPlan> plans{
        models::FloorPlan({FloorElement("NaN", FloorElementKind::room, nan, nan, nan, nan),
                           FloorElement("Hall", FloorElementKind::hall, nan, 0, 400, 96)}),
        models::FloorPlan({FloorElement("Huge", FloorElementKind::room, -1e300, -1e300, 1e308, 1e308),
                           FloorElement("Wide", FloorElementKind::hall, 0, 0, 1e9, 96),
                           FloorElement("A", FloorElementKind::room, 0, 0, 200, 200)}),
        models::FloorPlan(many),
    };
    for (const models::FloorPlan& plan : plans) {
        FloorViewFixture f;
        auto in = f.data(false);
        in.plan = plan;
        // The person goes into the first element, so a token has to be placed by the odd geometry
        // too.
        in.people.insert("p1", floorPatient(1, plan.elements().first().name()));
        auto& view = f.make(in, f.env());
        view.fit();
        EXPECT_TRUE(std::isfinite(view.camera().zoom));
        EXPECT_TRUE(std::isfinite(view.camera().pan.x()) && std::isfinite(view.camera().pan.y()));
        const QImage shot = view.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // Nothing is checked after the drag; coming back from it is the test.
        f.drag(QPoint(300, 300), QPoint(320, 310));
    }
}

}  // namespace
