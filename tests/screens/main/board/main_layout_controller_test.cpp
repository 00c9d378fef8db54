// Loading, applying and caching the board's layout against the local backend.

#include "screens/main/board/board_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::backend::RouteRule;
using corvane::screens::BoardAreaKind;
using corvane::screens::MainLayoutController;
using corvane::testing::waitForCount;

namespace {

// Runs MainLayoutController against the local backend, with retry timers moved by hand. The tests
// prepare the stored layout, the cache or a failing /query route, start a controller and wait on
// its applied signal, which comes for a cached copy, a fresh load and a failed load alike. After
// that they read the area, the retry state and the load count from the controller.
struct MainLayoutTest : corvane::testing::BoardFixture {};

}  // namespace

TEST_F(MainLayoutTest, AFreshLoadIsShownCachedAndBecomesTheLastGoodLayout) {
    giveLayoutButtons();
    MainLayoutController controller(layoutDeps());
    // The spy is connected before start(), so no emission can be missed.
    QSignalSpy applied(&controller, &MainLayoutController::applied);
    controller.start();
    ASSERT_TRUE(waitForCount(applied, 1));

    ASSERT_TRUE(controller.layout());
    EXPECT_EQ(controller.layout()->layoutId(), kLayoutA);
    EXPECT_EQ(controller.layout()->itemSets().size(), 3);
    EXPECT_EQ(controller.area(), BoardAreaKind::fresh);
    EXPECT_FALSE(controller.layoutMissing());
    EXPECT_EQ(controller.layoutSendChannelId(), kMaster);
    EXPECT_EQ(controller.lastGoodSendChannelId(), kMaster);
    EXPECT_FALSE(controller.retryArmed());

    // A new store over the same prefs shows that the layout was written there and is not just held
    // by the controller. The send channel is kept with it, because a cached copy is used only for
    // a channel selected here.
    const auto cached = services::LayoutCacheStore(prefs).read();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->sendChannelId, kMaster);
    EXPECT_EQ(cached->layout.layoutId(), kLayoutA);
    EXPECT_EQ(cached->layout.itemSets().size(), 3);
}

TEST_F(MainLayoutTest, TheCachedLayoutIsShownStaleWhileTheBackendIsDown) {
    giveLayoutButtons();
    // A fixed time, so the check on layoutConfirmedAt() proves that it came from the cache record
    // and not from the clock.
    const auto confirmed = models::Timestamp::fromMSecs(1'797'000'000'000);
    // Read while the backend still answers; the rule below makes /query fail.
    const auto layout = corvane::testing::awaitTask(service->layouts().mainLayout());
    ASSERT_TRUE(layout);
    services::LayoutCacheStore(prefs).recordSuccess(confirmed, *layout, kMaster);
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(500));
    // Drops the channels the read above may have left behind, so the controller's load has to ask
    // /query and meets the 500.
    service->layouts().invalidateChannelCache();

    MainLayoutController controller(layoutDeps());
    QSignalSpy applied(&controller, &MainLayoutController::applied);
    controller.start();
    // The cached copy, then the failed load that keeps it.
    ASSERT_TRUE(waitForCount(applied, 2));
    ASSERT_TRUE(controller.layout());
    EXPECT_EQ(controller.layout()->itemSets().size(), 3);
    EXPECT_EQ(controller.area(), BoardAreaKind::stale);
    // layoutMissing() speaks of the load, not of the display: it is true here although the cached
    // buttons are shown.
    EXPECT_TRUE(controller.layoutMissing());
    EXPECT_EQ(controller.layoutConfirmedAt(), confirmed);
    EXPECT_TRUE(controller.staleLine().startsWith("Showing the last confirmed buttons · "));
    EXPECT_TRUE(controller.retryArmed());

    // The backend answers again: the next retry brings the fresh layout.
    backend->clearRouteRules();
    // The first retry wait is 20 s, so this step reaches it exactly.
    timers->advance(20'000);
    ASSERT_TRUE(waitForCount(applied, 3));
    EXPECT_EQ(controller.area(), BoardAreaKind::fresh);
    EXPECT_FALSE(controller.retryArmed());
    EXPECT_EQ(timers->activeCount(), 0);
}

TEST_F(MainLayoutTest, ACachedLayoutOfAChannelNotSelectedHereIsNotShown) {
    giveLayoutButtons();
    const auto layout = corvane::testing::awaitTask(service->layouts().mainLayout());
    ASSERT_TRUE(layout);
    // The record names kMaster while the selection below holds just userChannelA, so even a copy
    // confirmed right now has to be passed over.
    services::LayoutCacheStore(prefs).recordSuccess(models::Timestamp::now(), *layout, kMaster);
    selectChannels({QString::fromLatin1(corvane::testing::TestOffice::userChannelA)});
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(500));
    service->layouts().invalidateChannelCache();

    MainLayoutController controller(layoutDeps());
    QSignalSpy applied(&controller, &MainLayoutController::applied);
    controller.start();
    ASSERT_TRUE(waitForCount(applied, 1));
    EXPECT_FALSE(controller.layout());
    EXPECT_EQ(controller.area(), BoardAreaKind::failed);
}

TEST_F(MainLayoutTest, RetriesWithoutTheCloudDoubleAndWithItTickEveryTwentySeconds) {
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(500));
    struct Row {
        const char* name;
        bool startedWithoutCloud;
        QList<qint64> waits;  // seconds before each further load
    };
    // In the first row 20 doubles to 40, 80 and 160; the next doubling would give 320, is cut to
    // 300 and stays there. The second row keeps a steady 20.
    const Row rows[] = {
        {"without the cloud", true, {20, 40, 80, 160, 300, 300}},
        {"with the cloud", false, {20, 20, 20, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MainLayoutController controller(layoutDeps(row.startedWithoutCloud));
        QSignalSpy applied(&controller, &MainLayoutController::applied);
        controller.start();
        ASSERT_TRUE(waitForCount(applied, 1));
        for (qint64 wait : row.waits) {
            const qsizetype before = applied.size();
            // Stops 1 ms short, at 19,999 ms for a wait of 20 s, and expects no load; the last
            // millisecond must then bring one. This pins the wait from both sides.
            timers->advance(wait * 1000 - 1);
            // Loads are asynchronous, so an early one would show up only after pending work has
            // run.
            ASSERT_TRUE(corvane::testing::settle());
            EXPECT_EQ(applied.size(), before) << "early at " << wait;
            timers->advance(1);
            ASSERT_TRUE(waitForCount(applied, before + 1)) << wait;
            EXPECT_EQ(controller.area(), BoardAreaKind::failed);
        }
        // A refused login stops retrying.
        refusal->noteBackendStatus(403);
        // 300 s is the longest wait in the table, so a retry still armed would have come due by
        // now.
        timers->advance(300'000);
        EXPECT_EQ(timers->activeCount(), 0);
        // The refusal lives in the fixture and would carry over to the next row's controller, so
        // it is cleared here.
        refusal->noteBackendStatus(200);
    }
}

TEST_F(MainLayoutTest, ThePageServiceEventsThatLoadAgain) {
    giveLayoutButtons();
    MainLayoutController controller(layoutDeps());
    QSignalSpy applied(&controller, &MainLayoutController::applied);
    controller.start();
    ASSERT_TRUE(waitForCount(applied, 1));
    struct Row {
        const char* name;
        std::function<void()> event;
        bool loads;
    };
    const Row rows[] = {
        {"the send channel was rebound", [&] { service->events().publishSendChannelRebound(kMaster); }, true},
        {"the shown layout changed", [&] { service->events().publishLayoutUpdate(kLayoutA); }, true},
        {"another layout changed", [&] { service->events().publishLayoutUpdate(QStringLiteral("other")); }, false},
        {"channels ticked, same send channel", [&] { service->events().publishChannelUpdates(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The load count rises as soon as an event starts a load, so it can be compared right
        // after the event. That lets the rows that must not load be checked without waiting for
        // something that never comes.
        const int gen = controller.layoutLoadGen();
        const qsizetype before = applied.size();
        row.event();
        EXPECT_EQ(controller.layoutLoadGen(), row.loads ? gen + 1 : gen);
        if (row.loads) {
            // Lets the load finish here, so that its signal is not counted in the next row.
            ASSERT_TRUE(waitForCount(applied, before + 1));
        }
    }
}
