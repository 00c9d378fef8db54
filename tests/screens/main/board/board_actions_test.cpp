// The action buttons in a bar, in a column, and scrolling in a short column.

#include "screens/main/board/board_actions.h"
#include "widgets/board/board_scroll_pane.h"
#include "widgets/corv_button.h"
#include "widgets/shrink_group.h"

#include <gtest/gtest.h>

using namespace corvane;
using widgets::ActionsPlacement;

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
        actions.show();
        auto* scroll = actions.scrollPane();
        EXPECT_EQ(scroll->isVisible(), row.scrolls);
        EXPECT_EQ(actions.sendButton()->parentWidget() == scroll, row.scrolls);
        EXPECT_EQ(actions.clearButton()->parentWidget() == scroll, row.scrolls);
        EXPECT_EQ(actions.emergencyButton()->parentWidget() == scroll, row.emergencyScrolls);
        EXPECT_TRUE(actions.sendButton()->isVisible());
        EXPECT_TRUE(actions.emergencyButton()->isVisible());
        if (row.scrolls) {
            EXPECT_GT(scroll->maximumOffset(), 0);
        }
        if (row.form == ActionsPlacement::bar) {
            EXPECT_EQ(actions.emergencyButton()->width(), 88);
        }
    }
}
