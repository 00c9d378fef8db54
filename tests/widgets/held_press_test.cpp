// A tap whose release comes after a data update: the views rebuild their panes
// (and the plan its toolbar) on every update and the buttons act on release, so
// the pressed control stays until it is let go and the tap is never lost.

#include "support/wait_until.h"
#include "support/window_press.h"
#include "widgets/floor/floor_pane_fixture.h"
#include "widgets/room_list/room_list_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Presses the button, runs the update, lets go where the button was.
void pressUpdateRelease(widgets::CorvButton* button, const std::function<void()>& update) {
    ASSERT_TRUE(button);
    QWidget* window = button->window();
    const QPoint at = windowPointOf(button);
    windowPress(window, at);
    ASSERT_TRUE(button->isTracking());
    update();
    ASSERT_TRUE(corvane::testing::settle());
    windowRelease(window, at);
    ASSERT_TRUE(corvane::testing::settle());
}

models::Presence heldPressNewcomer() { return floorPatient(5, QStringLiteral("Exam 2")); }

TEST(HeldPress, ATapOutlivesADataUpdate) {
    {
        SCOPED_TRACE("the plan's state chip, the pane rebuilt");
        FloorViewFixture f;
        auto in = paneData(f, false);
        f.make(in, f.env());
        const auto e = f.view->data().plan.byName("Exam 1");
        const QPoint room = f.at(QPointF(e->x() + e->w() / 2, e->y() + 20));
        f.press(room);
        f.release(room);
        ASSERT_EQ(f.view->selection().selectedName, QStringLiteral("Exam 1"));
        pressUpdateRelease(buttonLabelled(f.view->paneBody(), "In use"), [&] { f.view->setData(in); });
        EXPECT_EQ(f.host->calls, QStringList{"state Exam 1 inUse"});
    }
    {
        SCOPED_TRACE("the plan's next number, the toolbar rebuilt for a new number");
        FloorViewFixture f;
        auto in = paneData(f, false);
        f.make(in, f.env());
        in.people.insert(heldPressNewcomer().key(), heldPressNewcomer());
        pressUpdateRelease(shown(f.view->toolbarSlot(), "floor-next-number").value(0), [&] { f.view->setData(in); });
        EXPECT_EQ(f.host->calls, QStringList{"next number"});
        EXPECT_EQ(shown(f.view->toolbarSlot(), "floor-next-number").value(0)->label(), "Next number: 6")
            << "rebuilt once let go";
    }
    {
        SCOPED_TRACE("the list's state chip, the chip row rebuilt");
        RoomListFixture f;
        auto in = f.data();
        f.make(in);
        f.click(f.headerAction("Exam 1", "group-state"));
        pressUpdateRelease(f.chip("room-list-chips-state", "In use"), [&] { f.view->setInputs(in); });
        EXPECT_EQ(f.calls(), QStringList{"roomstate Exam 1 inUse"});
    }
    {
        SCOPED_TRACE("the list pane's quick reply, the pane rebuilt");
        RoomListFixture f;
        auto in = f.data();
        in.quickReplyLabels = {"On my way"};
        f.make(in);
        const int builds = f.view->fullBuilds();
        pressUpdateRelease(f.button("On my way"), [&] { f.view->setInputs(in); });
        EXPECT_EQ(f.calls(), QStringList{"reply On my way"});
        EXPECT_EQ(f.view->fullBuilds(), builds + 1) << "the held update is built once, after the release";
    }
}

}  // namespace
