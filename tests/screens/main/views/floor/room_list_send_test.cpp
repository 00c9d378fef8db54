// The room list in a constructed main screen on the local backend: its list
// view shows the board's rooms, and a page composed from a room's call chips
// reaches the backend with its Who, What and Where each in its own place.

#include "screens/main/board/board_pane.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/views/mode_toggle.h"
#include "screens/main/views/view_area.h"
#include "services/device/main_screen_store.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/board_button.h"
#include "support/main_screen_fixture.h"
#include "support/test_pass.h"
#include "widgets/corv_button.h"
#include "widgets/room_list/group_header.h"
#include "widgets/room_list/room_list_view.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <QToolButton>

using namespace corvane;
using corvane::backend::testing::TestOffice;
using corvane::testing::boardColumn;

namespace {

using RoomListSendTest = corvane::testing::MainScreenFixture;

// Returns the first button under root with exactly this label that is visible within root, or
// null. Hidden buttons with the same words are passed over.
widgets::CorvButton* visibleButton(QWidget* root, const QString& label) {
    for (auto* b : root->findChildren<widgets::CorvButton*>())
        if (b->label() == label && b->isVisibleTo(root)) return b;
    return nullptr;
}

TEST_F(RoomListSendTest, ACallFromTheListReachesTheBackendWithWhoAndWhatInPlace) {
    // Simple mode refuses every view but classic, so it is switched off in the store before the
    // screen opens and the list can be chosen.
    ASSERT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(prefs).setSimpleMode(false)));
    screens::MainScreen* made = open();
    // What | Who | Where: the columns in another order than the list hands them.
    ASSERT_TRUE(corvane::testing::awaitTask(made->pageService().layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA),
        {boardColumn(QStringLiteral("What"), {QStringLiteral("Please come"), QStringLiteral("Call")}),
         boardColumn(QStringLiteral("Who"), {QStringLiteral("Dr. Lee"), QStringLiteral("Nurse")}),
         boardColumn(QStringLiteral("Where"), {QStringLiteral("Room 1"), QStringLiteral("Room 4")})})));
    // The cache goes before the layout is requested again, so that the request is not answered
    // with the columns from before the replacement.
    made->pageService().layouts().invalidateChannelCache();
    made->shell().requestMainLayout();
    // Counted from zero, 2 and 1 are the third column and its second entry, "Room 4". Once that
    // button exists the new columns are on the board.
    ASSERT_TRUE(waitUntil([&] { return made->board()->boardButton(2, 1) != nullptr; }));

    screens::MainViewsMount* views = made->views();
    // A press is enough, as the toggle acts before the release.
    QTest::mousePress(views->toggle()->segment(models::MainView::list), Qt::LeftButton);
    auto* list = views->area()->findChild<widgets::RoomListView*>();
    ASSERT_TRUE(list);
    // The header is waited for because the list need not have its rooms as soon as the view is
    // switched.
    ASSERT_TRUE(waitUntil([&] { return list->headerOf(QStringLiteral("Room 4")) != nullptr; }));

    widgets::room_list::GroupHeader* header = list->headerOf(QStringLiteral("Room 4"));
    QTest::mouseClick(header->callButton(), Qt::LeftButton);
    // Each button is looked up only after the click before it, since the chips and the send label
    // depend on what has been picked so far.
    widgets::CorvButton* nurse = visibleButton(list, QStringLiteral("Nurse"));
    ASSERT_TRUE(nurse);
    QTest::mouseClick(nurse, Qt::LeftButton);
    widgets::CorvButton* call = visibleButton(list, QStringLiteral("Call"));
    ASSERT_TRUE(call);
    QTest::mouseClick(call, Qt::LeftButton);
    widgets::CorvButton* send = visibleButton(list, QStringLiteral("Send  Nurse / Call"));
    ASSERT_TRUE(send);
    // Other messages go to the same path, so the requests are filtered by message name. Each call
    // gathers the list afresh, which lets the wait below see new arrivals.
    const auto broadcasts = [&] {
        QList<backend::RecordedRequest> out;
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            if (r.messageName() == "BroadcastSignal") out << r;
        return out;
    };
    // Counted before the click, so that an earlier broadcast cannot satisfy the wait.
    const qsizetype before = broadcasts().size();
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return broadcasts().size() > before; }));
    // Held by value, because the list that broadcasts() returns is gone at the end of this
    // statement.
    const backend::RecordedRequest request = broadcasts().last();
    // The view points into the bytes of request.body, which therefore has to live until the parse
    // is done.
    const models::Json body =
        models::parseJson(std::string_view(request.body.constData(), static_cast<size_t>(request.body.size())))
            .value_or(models::Json());
    QStringList values;
    for (const auto& item : body["ComposedMessage"]) values << QString::fromStdString(item["Value"].get<std::string>());
    // The board's columns run What, Who, Where, so this order cannot come from simply reading them
    // left to right.
    EXPECT_EQ(values, (QStringList{"Nurse", "Call", "Room 4"})) << "composed as who, what, where";
    EXPECT_FALSE(list->state().callChipsRoom) << "the call chips closed";
    EXPECT_FALSE(list->state().composeWho);
}

}  // namespace
