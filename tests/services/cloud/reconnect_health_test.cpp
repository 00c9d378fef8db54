/*
 * Checks how ReconnectHealth turns connects and drops into a level, a long-outage flag and a retry
 * delay, and which statuses move BackendRefusal. FakeTime stands in for clock and timer, and a
 * lambda for the random source, so results are exact and nothing waits. Setting now and calling
 * fire are independent: firing the timer does not advance the clock.
 */
#include "services/cloud/reconnect_health.h"
#include "services/cloud/backend_refusal.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using corvane::services::BackendRefusal;
using corvane::services::ReconnectHealth;

namespace {

// A clock and a one-shot timer the test moves by hand.
struct FakeTime final : corvane::platform::TimerSource {
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    std::function<void()> pending;
    std::chrono::milliseconds pendingDelay{0};

    // Reads now at each call, so a test can move time after the record is built.
    ReconnectHealth::Clock clock() {
        return [this] { return now; };
    }
    // Holds one timer at a time: a second start replaces the first, and the returned cancel clears
    // whatever is pending when it is called.
    Cancel start(std::chrono::milliseconds delay, bool, std::function<void()> fire) override {
        pending = std::move(fire);
        pendingDelay = delay;
        return [this] { pending = nullptr; };
    }
    // This fake, not owned: it outlives the record under test.
    std::shared_ptr<corvane::platform::TimerSource> timers() { return {std::shared_ptr<void>(), this}; }
    void fire() {
        // The callback is taken out and pending cleared before it runs, so a timer it starts
        // itself is not wiped afterwards.
        auto f = std::move(pending);
        pending = nullptr;
        if (f) f();
    }
};

TEST(ReconnectHealthTest, LevelStaysWhileNeverConnectedAndOutageTurnsLong) {
    FakeTime t;
    ReconnectHealth health(
        t.clock(), [](int) { return 0; }, t.timers());
    QSignalSpy outage(&health, &ReconnectHealth::longOutageChanged);
    // No connect came before these two drops, so there is no uptime to judge: both are counted,
    // but the level stays 0.
    health.episodeStarted();
    health.episodeStarted();
    EXPECT_EQ(health.level(), 0);
    EXPECT_EQ(health.episodeCount(), 2);
    EXPECT_TRUE(health.outageTimerActive());
    EXPECT_EQ(t.pendingDelay, std::chrono::milliseconds(60000));
    t.fire();
    EXPECT_TRUE(health.longOutage());
    ASSERT_EQ(outage.size(), 1);
    EXPECT_TRUE(outage.at(0).at(0).toBool());
    health.connectSucceeded();
    EXPECT_FALSE(health.longOutage());
    EXPECT_FALSE(health.outageTimerActive());
    // One signal for the outage turning long, one for the connect that ended it.
    EXPECT_EQ(outage.size(), 2);
}

TEST(ReconnectHealthTest, QuickDropsRaiseAndLongUptimeLowers) {
    FakeTime t;
    ReconnectHealth health(
        t.clock(), [](int) { return 0; }, t.timers());
    QSignalSpy levels(&health, &ReconnectHealth::levelChanged);
    // Each 30 second uptime raises the level by one, so five rounds reach 5 and the last two
    // change and publish nothing.
    for (int i = 0; i < 7; ++i) {
        health.connectSucceeded();
        t.now = t.now.addSecs(30);
        health.episodeStarted();
    }
    EXPECT_EQ(health.level(), 5);  // clamped
    EXPECT_EQ(levels.size(), 5);   // published only on change
    health.connectSucceeded();
    t.now = t.now.addSecs(190);  // 3 min 10 s
    // 190 seconds hold three full minutes, and the level falls by three, from 5 to 2. The hour
    // that follows takes it to 0 and no lower.
    EXPECT_EQ(health.episodeStarted(), 2);
    health.connectSucceeded();
    t.now = t.now.addSecs(3600);
    EXPECT_EQ(health.episodeStarted(), 0);
}

TEST(ReconnectHealthTest, KeepsTheLastHundredEpisodes) {
    FakeTime t;
    ReconnectHealth health(
        t.clock(), [](int) { return 0; }, t.timers());
    const QDateTime start = t.now;
    // Drops fall on seconds 0 to 100. The 101st pushes out the one at second 0, so the list starts
    // at second 1.
    for (int i = 0; i < 101; ++i) {
        t.now = start.addSecs(i);
        health.episodeStarted();
    }
    ASSERT_EQ(health.episodes().size(), 100);
    EXPECT_EQ(health.episodes().first(), start.addSecs(1));
}

TEST(ReconnectHealthTest, DelayTable) {
    FakeTime t;
    int randomBound = 0;
    ReconnectHealth health(
        t.clock(),
        [&](int bound) {
            randomBound = bound;
            return 0;
        },
        t.timers());
    EXPECT_EQ(health.delayMillis(0), 500);
    // The random part runs from 0 to 1000 ms, as the bound is exclusive. This source returns 0, so
    // the table shows the bare delays.
    EXPECT_EQ(randomBound, 1001);
    EXPECT_EQ(health.delayMillis(1), 2000);
    EXPECT_EQ(health.delayMillis(2), 5000);
    EXPECT_EQ(health.delayMillis(3), 10000);
    EXPECT_EQ(health.delayMillis(5), 10000);
    EXPECT_EQ(health.delayMillis(6), 30000);
    EXPECT_EQ(health.delayMillis(60), 30000);
    // The clock stands still, so each uptime is zero and each drop raises the level by one.
    for (int i = 0; i < 5; ++i) {  // level 5
        health.connectSucceeded();
        health.episodeStarted();
    }
    ASSERT_EQ(health.level(), 5);
    // Level 5 sets a floor of 5500: the 500, 2000 and 5000 of the first attempts rise to it, while
    // 10000 is already above.
    EXPECT_EQ(health.delayMillis(0), 5500);
    EXPECT_EQ(health.delayMillis(1), 5500);
    EXPECT_EQ(health.delayMillis(2), 5500);
    EXPECT_EQ(health.delayMillis(3), 10000);

    ReconnectHealth top(
        t.clock(), [](int bound) { return bound - 1; }, t.timers());
    // The largest random part, 1000, comes on top of the 30000 for late attempts.
    EXPECT_EQ(top.delayMillis(9), 31000);
}

TEST(BackendRefusalTest, Only200And403Change) {
    BackendRefusal flag;
    QSignalSpy spy(&flag, &BackendRefusal::changed);
    flag.noteBackendStatus(500);
    EXPECT_FALSE(flag.backendRefusesThisLogin());
    flag.noteBackendStatus(403);
    EXPECT_TRUE(flag.backendRefusesThisLogin());
    // Sent while the flag is raised, to show that other errors do not clear it; the 500 above
    // showed that they do not raise it.
    flag.noteBackendStatus(401);
    flag.noteBackendStatus(404);
    EXPECT_TRUE(flag.backendRefusesThisLogin());
    flag.noteBackendStatus(200);
    EXPECT_FALSE(flag.backendRefusesThisLogin());
    EXPECT_EQ(spy.size(), 2);
}

}  // namespace
