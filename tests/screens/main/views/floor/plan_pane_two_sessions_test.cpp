// A page composed in the floor plan's room pane on one computer of the sample
// office reaches the other computer with its Who and its What in their own
// places on the board.

#include "models/signals/signal_rules.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "screens/main/views/floor/plan_send.h"
#include "support/await_task.h"
#include "support/two_session_harness.h"
#include "widgets/corv_button.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_viewport.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>

namespace corvane::testing {
namespace {

// A null button fails the test and skips the click, but the assertion returns only from this
// helper, so the caller runs on to its own checks.
void tap(widgets::CorvButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Finds a visible button by object name and label. The label must equal the value or go on with "
// · ", so "Room 1" matches "Room 1 · x" but not "Room 10". With no match it returns null, which
// tap() reports as a failure.
widgets::CorvButton* chip(QWidget* pane, const QString& name, const QString& value) {
    for (auto* b : pane->findChildren<widgets::CorvButton*>(name))
        if (b->isVisibleTo(pane) && (b->label() == value || b->label().startsWith(value + QStringLiteral(" · "))))
            return b;
    return nullptr;
}

TEST(PlanPaneTwoSessions, APageFromTheRoomPaneReachesTheOtherComputerWithWhoAndWhatInPlace) {
    TwoSessionHarness office;
    ASSERT_TRUE(office.start());
    OfficeSession& a = office.first();
    OfficeSession& b = office.second();
    ASSERT_NE(a.mainScreen, nullptr);
    // A copy, so the picks worked out further down rest on the same board as the names chosen
    // here.
    const models::Board board = a.mainScreen->board()->board();
    const QStringList rooms = screens::boardValuesOf(board, models::ButtonPurpose::where);
    const QStringList whos = screens::boardValuesOf(board, models::ButtonPurpose::who);
    const QStringList whats = screens::boardValuesOf(board, models::ButtonPurpose::what);
    // first() and last() below need lists with at least one entry.
    ASSERT_FALSE(rooms.isEmpty() || whos.isEmpty() || whats.isEmpty()) << "the sample board has all three";
    const QString room = rooms.first();
    const QString who = whos.last();
    const QString what = whats.last();

    screens::PlanHosting& hosting = a.mainScreen->views()->hosting();
    // The plan's only room runs from 0,0 to 288,192 and bears a name from the board, so the
    // selection and the Where can be matched by that name. It is saved before the view is built.
    corvane::testing::awaitTask(hosting.savePlanFromMain(
        models::FloorPlan({models::FloorElement(room, models::FloorElementKind::room, 0, 0, 288, 192)}, true)));
    // Built without a parent, so this pointer owns the widget and frees it when the test ends.
    std::unique_ptr<QWidget> owned(hosting.buildFloorPlanMain(nullptr));
    auto* view = static_cast<widgets::FloorPlanView*>(owned.get());
    view->resize(1000, 700);
    view->show();
    view->fit();
    // Read only after fit(), because the click position is worked out from this zoom and pan.
    const auto& s = view->camera();
    // The plan point 144,30 is halfway across the 288 wide room and 30 below its top edge, turned
    // here into viewport pixels.
    const QPoint at = widgets::floor::toView({s.zoom, s.pan}, QPointF(144, 30)).toPoint();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(view->selection().selectedName, room);

    QWidget* pane = view->paneBody();
    tap(chip(pane, QStringLiteral("floor-compose-who"), who));
    tap(chip(pane, QStringLiteral("floor-compose-what"), what));
    // The label holds two spaces after "Send" and names the who before the what. Finding it also
    // shows that both chips were taken as picks.
    widgets::CorvButton* send = chip(pane, QStringLiteral("floor-send"), QStringLiteral("Send  ") + who + " / " + what);
    tap(send);

    // The other computer's page: the board's own order of the picks.
    const auto picks = screens::planPicks(board, room, what, who);
    ASSERT_TRUE(picks);
    QStringList expected;
    // Flattens the sets in their own order, since the comparison below is about order as well as
    // content.
    for (const auto& set : picks->selections)
        for (const auto& pick : set) expected << pick.value.trimmed();
    // The page arrives some time after the tap. It is recognised by the room among its values, so
    // other pages on that computer do not end the wait.
    ASSERT_TRUE(TwoSessionHarness::waitFor([&] {
        for (const auto& page : b.pages)
            if (models::segmentValues(page.composedMessage()).contains(room)) return true;
        return false;
    }));
    QStringList got;
    for (const auto& page : b.pages)
        if (models::segmentValues(page.composedMessage()).contains(room))
            got = models::segmentValues(page.composedMessage());
    QStringList trimmed;
    for (const QString& v : got) trimmed << v.trimmed();
    // Fails on a wrong order too, while the two checks after it only ask that each pick is there.
    EXPECT_EQ(trimmed, expected);
    EXPECT_TRUE(trimmed.contains(who));
    EXPECT_TRUE(trimmed.contains(what));
}

}  // namespace
}  // namespace corvane::testing
