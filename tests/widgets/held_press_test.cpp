// A tap whose release comes after a data update: the views rebuild their panes
// (and the plan its toolbar) on every update and the buttons act on release, so
// the pressed control stays until it is let go and the tap is never lost, by
// the mouse or by the keyboard; and the keyboard's focus stays on its control
// across the rebuild.

#include "support/wait_until.h"
#include "support/window_press.h"
#include "widgets/floor/plan/floor_pane_fixture.h"
#include "widgets/room_list/room_list_fixture.h"

#include "widgets/floor/plan/floor_swatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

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

// Space goes down on the focused control, the update comes, Space comes up: keys
// as the window system delivers them, to the window's focus widget.
void keyUpdateRelease(QWidget* control, const std::function<void()>& update) {
    ASSERT_TRUE(control);
    QWidget* window = control->window();
    QApplication::setActiveWindow(window);
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return control->hasFocus(); }));
    QTest::keyPress(window->windowHandle(), Qt::Key_Space);
    update();
    ASSERT_TRUE(corvane::testing::settle());
    QTest::keyRelease(window->windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(corvane::testing::settle());
}

// The focus is on a live control of that label inside `root`, not the one the key pressed.
void expectFocusOnRebuilt(QWidget* root, const QPointer<QWidget>& pressed, const QString& label) {
    ASSERT_TRUE(waitUntil([&] { return pressed.isNull(); })) << "the pane was rebuilt";
    auto* focus = qobject_cast<widgets::CorvButton*>(QApplication::focusWidget());
    ASSERT_TRUE(focus) << "focus went to "
                       << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                       : std::string("nothing"));
    EXPECT_TRUE(root->isAncestorOf(focus));
    EXPECT_EQ(focus->label(), label);
    EXPECT_TRUE(focus->isVisible());
}

models::Presence heldPressNewcomer() { return floorPatient(5, QStringLiteral("Exam 2")); }

TEST(HeldPress, ATapOutlivesADataUpdate) {
    {
        SCOPED_TRACE("the plan's state chip, the pane rebuilt");
        FloorViewFixture f;
        auto in = paneData(f, false);
        f.make(in, f.env());
        f.selectRoom(QStringLiteral("Exam 1"));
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
    {
        SCOPED_TRACE("the design pane's colour swatch, the pane rebuilt");
        FloorViewFixture f;
        auto in = paneData(f, true);
        f.make(in, f.env());
        const auto swatches = shown<widgets::floor::FloorSwatch>(f.view->paneBody());
        ASSERT_EQ(swatches.size(), 20);
        QWidget* swatch = swatches[12];
        QWidget* window = swatch->window();
        const QPoint at = windowPointOf(swatch);
        windowPress(window, at);
        f.view->setData(in);
        ASSERT_TRUE(corvane::testing::settle());
        windowRelease(window, at);
        ASSERT_TRUE(corvane::testing::settle());
        ASSERT_EQ(f.host->saved.size(), 1) << "the swatch's tap came";
        EXPECT_EQ(f.host->saved.first().staffColor(), 2);
    }
}

// Space pressed on a chip, an update, Space let go: the tap comes, and the focus is
// on the same chip of the rebuilt pane, not on whatever followed the deleted one.
TEST(HeldPress, AKeyboardTapOutlivesADataUpdateAndKeepsItsFocus) {
    {
        SCOPED_TRACE("the plan's room pane, \"In use\"");
        FloorViewFixture f;
        auto in = paneData(f, false);
        f.make(in, f.env());
        f.selectRoom(QStringLiteral("Exam 1"));
        QPointer<QWidget> chip = buttonLabelled(f.view->paneBody(), "In use");
        keyUpdateRelease(chip, [&] { f.view->setData(in); });
        EXPECT_EQ(f.host->calls, QStringList{"state Exam 1 inUse"});
        expectFocusOnRebuilt(f.view->paneBody(), chip, "In use");
    }
    {
        SCOPED_TRACE("the list pane's quick reply, \"On my way\"");
        RoomListFixture f;
        auto in = f.data();
        in.quickReplyLabels = {"On my way"};
        f.make(in);
        QPointer<QWidget> reply = f.button("On my way");
        keyUpdateRelease(reply, [&] { f.view->setInputs(in); });
        EXPECT_EQ(f.calls(), QStringList{"reply On my way"});
        expectFocusOnRebuilt(f.view->pane(), reply, "On my way");
    }
}

}  // namespace
