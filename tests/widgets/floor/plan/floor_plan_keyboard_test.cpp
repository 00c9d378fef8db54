// The plan by keyboard alone: Tab reaches the viewport, the arrow keys ring
// the rooms and the people in reading order, Enter or Space opens the pane of
// the one ringed, Escape closes it, and the viewport's own keys still work.

#include "floor_pane_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using corvane::widgets::floor::FloorKeyStop;

namespace {

// Gives the ringed stop as text such as "room Exam 1" or "person p1", and "-" when nothing is
// ringed, so that a step table can compare it as one string. People go by their key, not their
// display name.
QString stopOf(const widgets::FloorPlanView& view) {
    const auto& stop = view.keyStop();
    if (!stop) return QStringLiteral("-");
    return (stop->kind == FloorKeyStop::Kind::person ? QStringLiteral("person ") : QStringLiteral("room ")) +
           stop->name;
}

// Gives what is selected in the same form as stopOf(). The two are separate states: arrows move
// the stop, while Enter, Space and Escape change the selection.
QString openOf(const widgets::FloorPlanView& view) {
    const auto& s = view.selection();
    if (s.selectedPerson) return QStringLiteral("person ") + *s.selectedPerson;
    if (s.selectedName) return QStringLiteral("room ") + *s.selectedName;
    return QStringLiteral("-");
}

// Whether a pixel near the view point shows the focus ring's colour.
bool ringAt(const QImage& image, QPoint at) {
    // Searches 5 by 5 pixels, so rounding and smoothed edges do not hide a thin ring. The point
    // should lie at least 2 px inside the image.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            // The green bound lets through 192 to 240, that is 216 give or take 24; together with
            // high red and low blue this picks out a yellow tone.
            if (c.red() > 230 && std::abs(c.green() - 0xD8) < 25 && c.blue() < 120) return true;
        }
    return false;
}

}  // namespace

TEST(FloorPlanKeyboard, TabAndArrowsReachARoomAndAPersonAndEnterOpensTheirPane) {
    FloorViewFixture f;
    widgets::FloorPlanView& view = f.make(paneData(f, false), f.env());
    QWidget* window = view.window();
    // A widget only has keyboard focus in the active window, so the window is activated before any
    // focus is set.
    QApplication::setActiveWindow(window);
    auto* first = shown(view.toolbarSlot()).value(0);
    ASSERT_TRUE(first);
    first->setFocus(Qt::TabFocusReason);
    // Activation can arrive later through the event loop, so the focus is waited for rather than
    // checked at once.
    ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }));
    // Keys go to the window, which routes them by focus as for a real user. The limit of 40 makes
    // an unreachable viewport fail the test instead of looping for ever.
    for (int i = 0; i < 40 && !f.viewport()->hasFocus(); ++i) QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(f.viewport()->hasFocus()) << "Tab reaches the plan";

    struct Step {
        Qt::Key key;
        QString stop;
        QString open;
    };
    // Each row starts from the state the row before left, so their order matters. Down moves the
    // ring from Exam 1 to p1 while Exam 1 stays open; Escape closes p1's pane but leaves the ring
    // on Exam 2.
    const QList<Step> steps = {
        {Qt::Key_Right, "room Exam 1", "-"},
        {Qt::Key_Return, "room Exam 1", "room Exam 1"},
        {Qt::Key_Down, "person p1", "room Exam 1"},
        {Qt::Key_Space, "person p1", "person p1"},
        {Qt::Key_Right, "room Exam 2", "person p1"},
        {Qt::Key_Escape, "room Exam 2", "-"},
        {Qt::Key_Enter, "room Exam 2", "room Exam 2"},
        {Qt::Key_Left, "person p1", "room Exam 2"},
        {Qt::Key_Up, "room Exam 1", "room Exam 2"},
        // Round from the first to the last: the strip's staff member.
        {Qt::Key_Left, "person s:Ana", "room Exam 2"},
        {Qt::Key_Return, "person s:Ana", "person s:Ana"},
    };
    for (const Step& s : steps) {
        QTest::keyClick(window->windowHandle(), s.key);
        EXPECT_EQ(stopOf(view), s.stop) << s.key;
        EXPECT_EQ(openOf(view), s.open) << s.key;
        EXPECT_TRUE(f.viewport()->hasFocus()) << s.key;
    }

    const double zoom = view.camera().zoom;
    QTest::keyClick(window->windowHandle(), Qt::Key_Plus);
    EXPECT_GT(view.camera().zoom, zoom) << "+ still zooms";
    QTest::keyClick(window->windowHandle(), Qt::Key_0);
    EXPECT_TRUE(f.viewport()->hasFocus());
}

TEST(FloorPlanKeyboard, TheRingIsDrawnRoundTheRoomWhileThePlanHasTheKeys) {
    FloorViewFixture f;
    widgets::FloorPlanView& view = f.make(paneData(f, false), f.env());
    QApplication::setActiveWindow(view.window());
    f.viewport()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return f.viewport()->hasFocus(); }));
    const auto exam2 = view.data().plan.byName(QStringLiteral("Exam 2"));
    ASSERT_TRUE(exam2);
    // The middle of the room's top edge, where the ring runs 4 px above.
    const QPoint edge = f.at(QPointF(exam2->x() + exam2->w() / 2, exam2->y())) - QPoint(0, 4);
    // Focus alone draws no ring: no arrow key has been pressed yet, so there is no stop to draw it
    // round.
    EXPECT_FALSE(ringAt(f.viewport()->grab().toImage(), edge));
    // Three presses, because the people in a room come between it and the next one: Exam 1, p1,
    // Exam 2.
    QTest::keyClick(view.window()->windowHandle(), Qt::Key_Right);
    QTest::keyClick(view.window()->windowHandle(), Qt::Key_Right);
    QTest::keyClick(view.window()->windowHandle(), Qt::Key_Right);
    ASSERT_EQ(stopOf(view), QStringLiteral("room Exam 2"));
    EXPECT_TRUE(ringAt(f.viewport()->grab().toImage(), edge));
    EXPECT_EQ(f.viewport()->accessibleDescription(), QStringLiteral("Exam 2"));
    // Taking the focus away must hide the ring at the same pixel that has just shown it.
    f.viewport()->clearFocus();
    EXPECT_FALSE(ringAt(f.viewport()->grab().toImage(), edge)) << "no ring without the keys";
}
