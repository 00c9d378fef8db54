// The page service handed to the starters and the room-state recorder: the
// reads they rebuild from are none (or an error) when the backend gave no answer.

#include "services/page/page_ops.h"
#include "services/boards/room_buttons.h"
#include "services/page/page_fixture.h"
#include "support/await_task.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

using corvane::backend::RouteRule;
using corvane::models::RoomStateButton;
using corvane::services::PageRoomStateSource;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;

namespace {

QCoro::Task<bool> configThrows(PageRoomStateSource* source) {
    try {
        const auto config = co_await source->roomStateConfig();
        Q_UNUSED(config);
    } catch (const std::exception&) {
        co_return true;
    }
    co_return false;
}

}  // namespace

using PageOpsTest = PageFixture;

TEST_F(PageOpsTest, SettingsOpsReadAndWriteThroughTheService) {
    const auto ops = corvane::services::settingsOpsOf(*service, corvane::testing::testPass());
    ASSERT_TRUE(corvane::testing::awaitTask(
        ops.saveRoomStateList({RoomStateButton({.id = "ready", .label = "Ready", .tone = 1})}, {}, {})));
    const auto config = corvane::testing::awaitTask(ops.roomStateConfig());
    ASSERT_TRUE(config);
    ASSERT_EQ(config->buttons().size(), 1);
    EXPECT_EQ(config->buttons()[0].id(), "ready");
    const auto plan = corvane::testing::awaitTask(ops.floorPlan());
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->isEmpty());

    backend->setRouteRule(QStringLiteral("/query#QueryLayouts"), RouteRule::forceStatus(500));
    EXPECT_FALSE(corvane::testing::awaitTask(ops.roomStateConfig()));
    EXPECT_FALSE(corvane::testing::awaitTask(ops.statusLists()));
    EXPECT_FALSE(corvane::testing::awaitTask(ops.floorPlan()));
}

TEST_F(PageOpsTest, RoomButtonsAreNotWrittenWhenTheConfigurationCannotBeRead) {
    backend->setRouteRule(QStringLiteral("/query#QueryLayouts"), RouteRule::forceStatus(500));
    EXPECT_FALSE(corvane::testing::awaitTask(corvane::services::setRoomButtons(
        corvane::testing::noAction(), corvane::services::boardOpsOf(*service, corvane::testing::testPass()),
        {"Room 1", "Room 2"}, true)));
    EXPECT_EQ(commandCount(), 0);
}

TEST_F(PageOpsTest, RoomStateSourceThrowsWhenTheConfigurationCannotBeRead) {
    PageRoomStateSource source(*service);
    EXPECT_FALSE(corvane::testing::awaitTask(configThrows(&source)));
    backend->setRouteRule(QStringLiteral("/query#QueryLayouts"), RouteRule::forceStatus(500));
    EXPECT_TRUE(corvane::testing::awaitTask(configThrows(&source)));
    const auto board = corvane::testing::awaitTask(source.mainLayout());
    ASSERT_TRUE(board);
    EXPECT_EQ(board->layoutId(), QString::fromLatin1(TestOffice::layoutA));
}
