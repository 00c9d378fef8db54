// Gestures on the floor plan with real mouse and touch events over a fake host:
// person drags reach the host once, blocked rooms refuse with a flash, design
// drags save once, a second finger abandons a drag, the right button only
// focuses, doors arm and slide, and taps and drags part at 4 px.

#include "floor_plan_view_fixture.h"
#include "models/floor/floor_geometry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>

using namespace corvane;
using namespace corvane::testing;
using models::FloorDoorSide;

namespace {

// Patient 1's token in Exam 1: its slot's top centre is (44, 112); the hit point is 20 lower.
const QPointF kTokenPoint(44, 132);
// Plan coordinates, not view pixels: f.at() maps them through the camera, so the same point works
// at whatever zoom the view opens with.
const QPointF kExam2(550, 100);

TEST(FloorPlanGestures, APersonDraggedIntoAnotherRoomReachesTheHostOnce) {
    FloorViewFixture f;
    f.make(false);
    f.drag(f.at(kTokenPoint), f.at(kExam2));
    // Asserted rather than expected, because at(0) on an empty list would bring down the whole run
    // instead of failing this test.
    ASSERT_EQ(f.host->moves.size(), 1);
    EXPECT_EQ(f.host->moves.at(0).key, "p1");
    EXPECT_EQ(f.host->moves.at(0).room, QStringLiteral("Exam 2"));
    // Both must be empty after the release, or the second drag below would start with a leftover
    // point and target.
    EXPECT_FALSE(f.view->gesture().dragPoint);
    EXPECT_FALSE(f.view->gesture().dropTarget);
    // Dropped on its own room: nothing.
    f.drag(f.at(kTokenPoint), f.at({150, 60}));
    // The host's list is not cleared between drags, so the counts add up: still 1 after a drop on
    // the same room, then 2 after the hallway.
    EXPECT_EQ(f.host->moves.size(), 1);
    // Hallways take people like rooms.
    f.drag(f.at(kTokenPoint), f.at({350, 290}));
    ASSERT_EQ(f.host->moves.size(), 2);
    EXPECT_EQ(f.host->moves.at(1).room, QStringLiteral("Hallway"));
}

TEST(FloorPlanGestures, ABlockedRoomFlashesForSixHundredMillisecondsAndNothingIsCalled) {
    FloorViewFixture f;
    auto in = f.data(false);
    in.roomStates.insert("Exam 2", models::RoomStateEntry(floorTestNow(), "blocked", "Blocked"));
    f.make(in, f.env());
    f.press(f.at(kTokenPoint));
    // The first 10 px turn the press into a drag; the next move then brings the token over Exam 2
    // and sets the drop target.
    f.move(f.at(kTokenPoint) + QPoint(10, 0));
    f.move(f.at(kExam2));
    // A blocked room still becomes the target while the token hovers. The danger outline warns of
    // the refusal, which itself comes only with the release.
    EXPECT_EQ(f.view->gesture().dropTarget, QStringLiteral("Exam 2"));
    EXPECT_EQ(f.view->lookOf("Exam 2")->outline, widgets::floor::FloorColors::of(ui::classicDimTheme()).danger);
    f.release(f.at(kExam2));
    EXPECT_TRUE(f.host->moves.isEmpty());
    EXPECT_EQ(f.view->refusedName(), QStringLiteral("Exam 2"));
    // Time comes from the fixture's timers, not the real clock, so the edge can be tested exactly:
    // at 599 ms the name is still there, and at 599 + 1 = 600 ms it is gone.
    f.timers->advance(599);
    EXPECT_EQ(f.view->refusedName(), QStringLiteral("Exam 2"));
    f.timers->advance(1);
    EXPECT_FALSE(f.view->refusedName());
}

TEST(FloorPlanGestures, DroppingInTheStripTakesAPlacedPersonOffThePlan) {
    FloorViewFixture f;
    f.make(false);
    // Measured in viewport pixels up from the bottom edge, so it does not go through f.at() as
    // plan points do.
    const QPoint strip(500, f.viewport()->height() - 40);
    f.drag(f.at(kTokenPoint), strip);
    ASSERT_EQ(f.host->moves.size(), 1);
    // A move without a room is how the host learns that the person leaves the plan; it is still
    // one recorded move.
    EXPECT_FALSE(f.host->moves.at(0).room.has_value());
}

TEST(FloorPlanGestures, ASecondFingerAbandonsADesignDragUnsaved) {
    FloorViewFixture f;
    f.make(true);
    const QPoint start = f.at({150, 60});
    // Each touchEvent() temporary sends its event when it is destroyed at the end of the
    // statement, so every line here is one touch event.
    QTest::touchEvent(f.viewport(), f.touch).press(0, start);
    QTest::touchEvent(f.viewport(), f.touch).move(0, start + QPoint(30, 0));
    // Without a live drag at this point, the checks after the second finger would pass without
    // having abandoned anything.
    ASSERT_TRUE(f.view->gesture().liveElement) << "the room moves with the finger";
    // A touch event lists every finger that is down, so finger 0 is given as stationary while
    // finger 1 lands.
    QTest::touchEvent(f.viewport(), f.touch).stationary(0).press(1, start + QPoint(200, 100));
    EXPECT_FALSE(f.view->gesture().drag);
    EXPECT_FALSE(f.view->gesture().liveElement);
    EXPECT_TRUE(f.view->gesture().pinch);
    // The fingers start (170, 100) px apart, about 197 px, and end (140, 100) px apart, about 172
    // px. That change in distance is what moves the zoom checked at the end.
    QTest::touchEvent(f.viewport(), f.touch).move(0, start + QPoint(60, 0)).stationary(1);
    QTest::touchEvent(f.viewport(), f.touch).release(0, start + QPoint(60, 0)).stationary(1);
    QTest::touchEvent(f.viewport(), f.touch).release(1, start + QPoint(200, 100));
    // Lifting both fingers must not save either: the design drag ended when the pinch began, and
    // the release does not revive it.
    EXPECT_TRUE(f.host->saved.isEmpty());
    EXPECT_TRUE(f.view->camera().userMoved) << "the pinch zoomed";
}

TEST(FloorPlanGestures, ADesignMoveSavesOnceWithTheMovedRoom) {
    FloorViewFixture f;
    f.make(true);
    const double zoom = f.view->camera().zoom;
    // The drag is 200 plan units long, turned into pixels by the zoom: at 0.5 it would be 100 px.
    // Rounding to whole pixels and snapping both shift the result a little, hence the tolerance of
    // 10 below.
    f.drag(f.at({150, 60}), f.at({150, 60}) + QPoint(0, int(std::lround(200 * zoom))));
    ASSERT_EQ(f.host->saved.size(), 1);
    const auto moved = f.host->saved.at(0).byName("Exam 1");
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->y(), 200, 10) << "snapped near where it was dropped";
    EXPECT_EQ(f.view->selection().selectedName, QStringLiteral("Exam 1"));
    EXPECT_FALSE(f.view->gesture().liveElement);
}

TEST(FloorPlanGestures, TheRightButtonOnlyTakesFocus) {
    FloorViewFixture f;
    f.make(false);
    f.press(f.at({150, 60}), Qt::RightButton);
    // The window is asked for its focus widget because hasFocus() would also need the window to be
    // active, which this test does not arrange.
    EXPECT_EQ(f.view->window()->focusWidget(), f.viewport());
    EXPECT_FALSE(f.view->gesture().drag);
    f.release(f.at({150, 60}), Qt::RightButton);
    EXPECT_FALSE(f.view->selection().selectedName);
}

TEST(FloorPlanGestures, ThreePixelsIsATapAndFourADrag) {
    FloorViewFixture f;
    f.make(false);
    const QPoint room = f.at({150, 60});
    f.press(room);
    f.move(room + QPoint(3, 0));
    f.release(room + QPoint(3, 0));
    EXPECT_EQ(f.view->selection().selectedName, QStringLiteral("Exam 1")) << "a tap selects in use mode";
    // Clears the selection made by the tap, so that the check after the second gesture speaks for
    // the 4 px drag alone.
    f.view->deselect();
    f.press(room);
    f.move(room + QPoint(4, 0));
    f.release(room + QPoint(4, 0));
    EXPECT_FALSE(f.view->selection().selectedName) << "a drag on a room in use mode does nothing";
    // A drag that starts on a room must not pan the plan either, so the camera still counts as
    // untouched.
    EXPECT_FALSE(f.view->camera().userMoved);
    // A tap on a hallway in use mode changes nothing; on empty floor it deselects.
    f.press(f.at({350, 290}));
    f.release(f.at({350, 290}));
    EXPECT_FALSE(f.view->selection().selectedName);
}

TEST(FloorPlanGestures, DoorsArmOnATapAndSlideWithinReach) {
    FloorViewFixture f;
    f.make(true);
    const auto room = f.view->data().plan.byName("Exam 1");
    const auto boxes = models::doorHitBoxes(*room);
    ASSERT_FALSE(boxes.isEmpty());
    // The centre of the first door's hit box, in the same plan units as the room: a box with left
    // 100 and width 20 gives x = 110.
    const QPointF door(boxes.at(0).left + boxes.at(0).width / 2, boxes.at(0).top + boxes.at(0).height / 2);
    f.press(f.at(door));
    f.release(f.at(door));
    EXPECT_EQ(f.view->selection().selectedDoorOf, QStringLiteral("Exam 1"));
    // The armed door is known by its index, which matches the position in the list of hit boxes:
    // the first box was tapped, so 0.
    EXPECT_EQ(f.view->selection().selectedDoor, 0);
    // Armed: a drag from inside the room slides the door to the west wall.
    f.drag(f.at({150, 100}), f.at({10, 100}));
    // In design mode a drag from inside a room otherwise moves the room. While a door is armed the
    // same gesture moves the door instead, and ending at x = 10, close to the left edge, puts it
    // on the west side. It saves once, like a room move.
    ASSERT_EQ(f.host->saved.size(), 1);
    EXPECT_EQ(f.host->saved.at(0).byName("Exam 1")->door(), FloorDoorSide::west);
    EXPECT_EQ(f.view->selection().selectedDoorOf, QStringLiteral("Exam 1")) << "the door stays armed";
    // A press outside the room disarms it first.
    f.press(f.at({550, 100}));
    f.release(f.at({550, 100}));
    // One tap does two things: it disarms the door of Exam 1 and selects Exam 2, so no extra tap
    // is needed to go on.
    EXPECT_FALSE(f.view->selection().selectedDoorOf);
    EXPECT_EQ(f.view->selection().selectedName, QStringLiteral("Exam 2"));
}

TEST(FloorPlanGestures, SynthesisedMouseEventsAreNotHandledTwice) {
    FloorViewFixture f;
    f.make(false);
    const QPointF p = f.at({150, 60});
    // Built by hand because the QTest mouse helpers cannot set the event source. The source marks
    // this press as made by the system from a touch.
    QMouseEvent press(QEvent::MouseButtonPress, p, p, f.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier, Qt::MouseEventSynthesizedBySystem);
    QApplication::sendEvent(f.viewport(), &press);
    // Were this press taken as well, one finger would count as two pointers. The view must leave
    // both the drag and the pointer list untouched.
    EXPECT_FALSE(f.view->gesture().drag) << "the touch that made it is the pointer";
    EXPECT_TRUE(f.view->gesture().pointers.isEmpty());
    // The touch itself selects.
    QTest::touchEvent(f.viewport(), f.touch).press(3, p.toPoint());
    QTest::touchEvent(f.viewport(), f.touch).release(3, p.toPoint());
    EXPECT_EQ(f.view->selection().selectedName, QStringLiteral("Exam 1"));
}

TEST(FloorPlanGestures, ATapOnATokenSelectsThePersonAndLoadsListsForStaffInDesign) {
    FloorViewFixture f;
    auto in = f.data(true);
    in.people.insert("s:Ana", floorStaff("Ana", QStringLiteral("Exam 2")));
    f.make(in, f.env());
    // Ana stands in Exam 2's first slot: (444, 112).
    f.press(f.at({444, 132}));
    f.release(f.at({444, 132}));
    EXPECT_EQ(f.view->selection().selectedPerson, QStringLiteral("s:Ana"));
    // The token lies inside Exam 2, but the person wins the tap, and the room under it is not
    // selected as well.
    EXPECT_FALSE(f.view->selection().selectedName);
    EXPECT_EQ(f.host->listLoads, 1);
}

TEST(FloorPlanGestures, KeysZoomOnceFitAndDeselect) {
    FloorViewFixture f;
    f.make(false);
    const double fitted = f.view->camera().zoom;
    QTest::keyPress(f.viewport(), Qt::Key_Plus);
    // One press multiplies the zoom by 1.2 up to a limit of 3.0: 0.5 becomes 0.6, while 2.8
    // becomes 3.0 and not 3.36.
    EXPECT_NEAR(f.view->camera().zoom, std::min(3.0, fitted * 1.2), 1e-9);
    // The last argument marks the event as auto-repeat, as when a key is held down, which
    // QTest::keyPress() has no way to say.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"), true);
    QApplication::sendEvent(f.viewport(), &repeat);
    EXPECT_NEAR(f.view->camera().zoom, std::min(3.0, fitted * 1.2), 1e-9) << "holding + zooms once";
    QTest::keyPress(f.viewport(), Qt::Key_0);
    EXPECT_NEAR(f.view->camera().zoom, fitted, 1e-9);
    // More presses than the way down needs, so the zoom comes to rest on its lower limit of 0.2
    // and further presses leave it there.
    for (int i = 0; i < 20; ++i) QTest::keyPress(f.viewport(), Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(f.view->camera().zoom, 0.2);
}

}  // namespace

namespace {

TEST(FloorPlanGestures, ATouchpadPinchZoomsAboutTheFingers) {
    corvane::testing::FloorViewFixture f;
    auto& view = f.make(false);
    const double before = view.camera().zoom;
    const QPointF at(300, 200);
    // The plan point under the fingers is taken before the pinch, to be compared with the one
    // under the same view point afterwards.
    const QPointF world = view.toWorld(at);
    // The 0.25 is a relative change, not a new zoom: the view multiplies by 1 + 0.25, so 0.4 would
    // become 0.5.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              f.viewport()->mapToGlobal(at), 0.25, QPointF());
    QCoreApplication::sendEvent(f.viewport(), &pinch);
    EXPECT_DOUBLE_EQ(view.camera().zoom, before * 1.25);
    // Zooming about any other point, such as the middle of the view, would slide the plan under
    // the fingers.
    EXPECT_NEAR(view.toWorld(at).x(), world.x(), 1e-6) << "the point under the fingers stays";
    EXPECT_TRUE(view.camera().userMoved);
}

}  // namespace
