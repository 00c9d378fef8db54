// The action buttons in a bar, in a column, and scrolling in a short column.

#include "screens/main/board/board_actions.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "widgets/board/board_scroll_pane.h"
#include "widgets/corv_button.h"
#include "widgets/shrink_group.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

using namespace corvane;
using corvane::testing::settle;
using corvane::testing::waitUntil;
using widgets::ActionsPlacement;

// Walks a table of forms and sizes and tells where a button is by its parent widget: a child of
// the scroll pane scrolls, the others stand still. With the width kept at 110, a column 600 high
// needs no pane, at 150 Send and Clear move into it, and at 100 the emergency button follows them.
TEST(BoardActions, PlacesItsButtonsAndScrollsWhereTheColumnIsTooShort) {
    struct Row {
        const char* name;
        ActionsPlacement form;
        QSize size;
        bool scrolls;
        bool emergencyScrolls;
    };
    const Row rows[] = {
        {"a bar", ActionsPlacement::bar, {600, 56}, false, false},
        {"a tall column", ActionsPlacement::column, {110, 600}, false, false},
        {"a short column keeps the emergency button below", ActionsPlacement::column, {110, 150}, true, false},
        {"a very short column scrolls everything", ActionsPlacement::column, {110, 100}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        widgets::ShrinkGroup group;
        screens::BoardActions actions(&group);
        actions.setForm(row.form);
        actions.resize(row.size);
        // Shown before the checks, because isVisible() is false for a child of a widget that is
        // not shown.
        actions.show();
        auto* scroll = actions.scrollPane();
        EXPECT_EQ(scroll->isVisible(), row.scrolls);
        EXPECT_EQ(actions.sendButton()->parentWidget() == scroll, row.scrolls);
        EXPECT_EQ(actions.clearButton()->parentWidget() == scroll, row.scrolls);
        EXPECT_EQ(actions.emergencyButton()->parentWidget() == scroll, row.emergencyScrolls);
        EXPECT_TRUE(actions.sendButton()->isVisible());
        EXPECT_TRUE(actions.emergencyButton()->isVisible());
        if (row.scrolls) {
            // An offset above zero means the content is taller than the pane, so there is
            // something to scroll.
            EXPECT_GT(scroll->maximumOffset(), 0);
        }
        if (row.form == ActionsPlacement::bar) {
            EXPECT_EQ(actions.emergencyButton()->width(), 88);
        }
    }
}

// A column that grows past its scrolling height takes its buttons out of the scroll pane
// (a window made taller, the board laid out anew): the focused one keeps the focus, and
// the next Space presses it.
TEST(BoardActions, AFocusedButtonKeepsTheFocusAsTheColumnGrows) {
    widgets::ShrinkGroup group;
    QWidget window;
    window.resize(400, 700);
    auto* navigator = new ui::Navigator(&window);
    navigator->resize(window.size());
    auto* screen = new QWidget;
    navigator->setRoot(screen);
    auto* actions = new screens::BoardActions(&group, screen);
    actions->setForm(ActionsPlacement::column);
    // The height of the very short column in the table above, which puts the emergency button into
    // the scroll pane.
    actions->setGeometry(0, 0, 110, 100);
    int emergencies = 0;
    actions->setOnEmergency([&emergencies] { ++emergencies; });
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget gets the keyboard focus only in the active window, so activation is waited for
    // first.
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    widgets::CorvButton* emergency = actions->emergencyButton();
    ASSERT_EQ(emergency->parentWidget(), actions->scrollPane());
    emergency->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return emergency->hasFocus(); }));
    // In Qt a widget is hidden when its parent changes, and a hidden widget loses the focus. The
    // move out of the pane therefore has to give the focus back.
    actions->resize(110, 600);
    ASSERT_EQ(emergency->parentWidget(), actions);
    EXPECT_TRUE(emergency->hasFocus());
    // Sent to the window and not to the button, so that the key goes wherever the focus really is.
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(settle());
    EXPECT_EQ(emergencies, 1);
}
