// A long room list shows the rows near the screen first (they make their actions
// when first shown), and the rest as it scrolls; a row further down works once
// scrolled to.

#include "room_list_fixture.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::widgets::room_list;

namespace {

TEST(RoomListLongList, RowsComeIntoSightAsTheListScrolls) {
    RoomListFixture f;
    auto in = f.data();
    for (int n = 10; n < 70; ++n) {
        const models::Presence p = listPatient(n, QStringLiteral("Exam 2"), 60 + n);
        in.people.insert(p.key(), p);
    }
    f.make(in, 1200, 600);
    PersonRow* top = nullptr;
    PersonRow* bottom = nullptr;
    for (const QString& key : in.people.keys()) {
        PersonRow* row = f.view->rowOf(key);
        ASSERT_TRUE(row) << key.toStdString();
        if (!top || row->y() < top->y()) top = row;
        if (!bottom || row->y() > bottom->y()) bottom = row;
    }
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(top->findChild<widgets::CorvButton*>("row-move"));
    EXPECT_FALSE(bottom->isVisible()) << "far below the screen";
    EXPECT_FALSE(bottom->findChild<widgets::CorvButton*>("row-move")) << "made when first shown";

    QScrollBar* bar = f.view->listArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_TRUE(bottom->isVisible());
    f.click(f.rowAction(bottom->key(), "row-move"));
    EXPECT_EQ(f.view->state().moveChipsPerson, bottom->key());
}

}  // namespace
