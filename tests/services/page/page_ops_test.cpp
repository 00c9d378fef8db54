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

// Turns a throw into a bool the test can compare. QCoro keeps an exception in the task and
// rethrows it where the task is awaited, so the co_await has to stand inside the try. An exception
// not derived from std::exception isn't turned into true but leaves through the returned task. The
// source is held by pointer and must outlive that task.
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
    // The save must succeed before the reads below mean anything, hence ASSERT: a failed write
    // would otherwise show up as a wrong button count.
    ASSERT_TRUE(corvane::testing::awaitTask(
        ops.saveRoomStateList({RoomStateButton({.id = "ready", .label = "Ready", .tone = 1})}, {}, {})));
    const auto config = corvane::testing::awaitTask(ops.roomStateConfig());
    ASSERT_TRUE(config);
    // Stops the test here on an empty list, since the next line indexes element 0.
    ASSERT_EQ(config->buttons().size(), 1);
    EXPECT_EQ(config->buttons()[0].id(), "ready");
    const auto plan = corvane::testing::awaitTask(ops.floorPlan());
    ASSERT_TRUE(plan);
    // An empty plan is still an answer: the result holds a value and that value is empty. The same
    // read further down gives no value at all once the query fails.
    EXPECT_TRUE(plan->isEmpty());

    // Set only after the good reads, so the checks below also show that an earlier good answer
    // isn't handed out again. This one rule makes all three reads fail.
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
    // The false result alone could also come from a write that was sent and refused; a count of
    // zero shows that no command went out.
    EXPECT_EQ(commandCount(), 0);
}

TEST_F(PageOpsTest, RoomStateSourceThrowsWhenTheConfigurationCannotBeRead) {
    PageRoomStateSource source(*service);
    // The control run: the same source doesn't throw while the backend answers, so the true two
    // lines below comes from the forced 500.
    EXPECT_FALSE(corvane::testing::awaitTask(configThrows(&source)));
    backend->setRouteRule(QStringLiteral("/query#QueryLayouts"), RouteRule::forceStatus(500));
    EXPECT_TRUE(corvane::testing::awaitTask(configThrows(&source)));
    // The rule is still in force here, yet the main layout is handed out: the failure stays with
    // the configuration read.
    const auto board = corvane::testing::awaitTask(source.mainLayout());
    ASSERT_TRUE(board);
    EXPECT_EQ(board->layoutId(), QString::fromLatin1(TestOffice::layoutA));
}

namespace {

// Board ops report an unreadable configuration by throwing, where the settings ops return none.
// The ops are taken by value, so the coroutine keeps its own copy while it is suspended.
QCoro::Task<bool> roomStateConfigThrows(corvane::services::BoardOps ops) {
    try {
        const auto config = co_await ops.roomStateConfig();
        Q_UNUSED(config);
    } catch (const std::exception&) {
        co_return true;
    }
    co_return false;
}

}  // namespace

// The editors, the starters and the sample office keep these ops while they wait; a sign-out
// or a quit may delete the service meanwhile. Each read then answers nothing, each write
// false, and nothing reaches the backend.
TEST_F(PageOpsTest, OpsKeptPastTheServiceAnswerNothingAndWriteNothing) {
    // All three ops must be made while the service exists, because reset() below leaves nothing to
    // dereference.
    const auto settings = corvane::services::settingsOpsOf(*service, corvane::testing::testPass());
    const auto board = corvane::services::boardOpsOf(*service, corvane::testing::testPass());
    const auto demo = corvane::services::demoBoardOpsOf(*service, corvane::testing::testPass());
    // Counted before the disposal, so a command sent by dispose() itself would also fail the final
    // comparison.
    const qsizetype commandsBefore = commandCount();
    // Awaited to its end before reset(), so the disposal isn't still running when the service is
    // deleted.
    corvane::testing::awaitTask(service->dispose());
    service.reset();

    using corvane::testing::awaitTask;
    const QList<corvane::models::LayoutItemSet> sets;
    // Each check returns true when its op gave nothing, whatever form that takes: no value or
    // false is negated, a list must be empty, the checked layout must have reached unset, and the
    // board's configuration must throw. For example, statusLists() without a value makes
    // !awaitTask(...) true. The lambdas capture locals by reference, so they may run only within
    // this test.
    const struct {
        const char* what;
        std::function<bool()> answeredNothing;
    } cases[] = {
        {"settings: room states", [&] { return !awaitTask(settings.roomStateConfig()); }},
        {"settings: status lists", [&] { return !awaitTask(settings.statusLists()); }},
        {"settings: floor plan", [&] { return !awaitTask(settings.floorPlan()); }},
        {"settings: save room states", [&] { return !awaitTask(settings.saveRoomStateList({}, {}, {})); }},
        {"settings: save replies",
         [&] { return !awaitTask(settings.saveQuickReplies({QStringLiteral("On my way")})); }},
        {"settings: save lists", [&] { return !awaitTask(settings.saveStatusLists({})); }},
        {"settings: save plan", [&] { return !awaitTask(settings.saveFloorPlan({})); }},
        {"board: main layout", [&] { return !awaitTask(board.mainLayout()); }},
        {"board: room states", [&] { return awaitTask(roomStateConfigThrows(board)); }},
        {"board: channels", [&] { return awaitTask(board.channelItems()).isEmpty(); }},
        {"board: layout", [&] { return !awaitTask(board.queryLayoutById(QStringLiteral("L1"))); }},
        {"board: checked layout", [&] { return !awaitTask(board.queryLayoutChecked(QStringLiteral("L1"))).reached; }},
        {"board: replace", [&] { return !awaitTask(board.replaceLayoutItemSets(QStringLiteral("L1"), sets)); }},
        {"board: announce",
         [&] {
             // These two calls give no result to check, so the case passes once both return; a
             // command sent by either would show in the count after the loop.
             board.announceLayoutChanged(QStringLiteral("L1"));
             board.publishLayoutUpdate(QStringLiteral("L1"));
             return true;
         }},
        {"demo: channel layout", [&] { return !awaitTask(demo.layoutForChannel(QStringLiteral("C1"))); }},
        {"demo: emergency layout", [&] { return !awaitTask(demo.emergencyLayout()); }},
        {"demo: replace", [&] { return !awaitTask(demo.replaceLayoutItemSets(QStringLiteral("L1"), sets)); }},
        {"demo: channels", [&] { return awaitTask(demo.channelItems()).isEmpty(); }},
        {"demo: create channel", [&] { return !awaitTask(demo.createChannel(QStringLiteral("Ward"))); }},
    };
    // EXPECT lets the loop go on after a failure, and the label names the op that failed.
    for (const auto& c : cases) EXPECT_TRUE(c.answeredNothing()) << c.what;
    EXPECT_EQ(commandCount(), commandsBefore);
}
