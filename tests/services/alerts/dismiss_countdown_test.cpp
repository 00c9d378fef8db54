/*
 * Checks DismissCountdown, which measures progress as elapsed clock time over its length and emits
 * finished once when the time is up. Timer ticks and the clock are passed in separately. Most
 * tests drive both from one manual source; the last shifts the clock alone to show that progress
 * stays in range.
 */
#include "services/alerts/dismiss_countdown.h"
#include "support/manual_timer_source.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using corvane::services::DismissCountdown;
using corvane::testing::ManualTimerSource;
using namespace std::chrono_literals;

namespace {

struct Rig {
    // The clock starts at 1,000,000 ms, so progress must be counted from start, not from zero.
    // This member is declared first because the countdown's initialiser uses it, and it outlives
    // the raw pointer held by the lambda.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(1'000'000);
    DismissCountdown countdown{timers, [t = timers.get()] { return t->nowMs(); }};
};

}  // namespace

TEST(DismissCountdown, ProgressRunsFromZeroToOneAndThenFinishes) {
    Rig rig;
    QSignalSpy finished(&rig.countdown, &DismissCountdown::finished);
    rig.countdown.start(60s);
    EXPECT_TRUE(rig.countdown.isRunning());
    EXPECT_DOUBLE_EQ(rig.countdown.progress(), 0.0);
    struct Step {
        qint64 advanceMs;
        double progress;
    };
    // The advances add up to 200, 15,000, 30,000 and 59,800 ms of 60,000, so the last step stops
    // 200 ms short of the end.
    const Step steps[] = {{200, 200.0 / 60000}, {14'800, 0.25}, {15'000, 0.5}, {29'800, 59'800.0 / 60'000}};
    for (const Step& s : steps) {
        rig.timers->advance(s.advanceMs);
        EXPECT_NEAR(rig.countdown.progress(), s.progress, 1e-9) << s.advanceMs;
    }
    EXPECT_EQ(finished.count(), 0);
    rig.timers->advance(200);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(rig.countdown.isRunning());
    EXPECT_DOUBLE_EQ(rig.countdown.progress(), 0.0) << "cancelled at the end";
    EXPECT_EQ(rig.timers->activeCount(), 0);
    rig.timers->advance(10'000);
    EXPECT_EQ(finished.count(), 1);
}

TEST(DismissCountdown, RestartCancelAndLengths) {
    Rig rig;
    QSignalSpy finished(&rig.countdown, &DismissCountdown::finished);
    rig.countdown.start(3min);
    rig.timers->advance(90'000);
    EXPECT_NEAR(rig.countdown.progress(), 0.5, 1e-9);
    rig.countdown.start(1min);  // the next page restarts from zero
    EXPECT_DOUBLE_EQ(rig.countdown.progress(), 0.0);
    EXPECT_EQ(rig.timers->activeCount(), 1);
    // 30 s of the new minute is half again; had the old start been kept, 120 s would have passed
    // and the countdown would be over.
    rig.timers->advance(30'000);
    EXPECT_NEAR(rig.countdown.progress(), 0.5, 1e-9);
    rig.countdown.cancel();
    EXPECT_FALSE(rig.countdown.isRunning());
    EXPECT_DOUBLE_EQ(rig.countdown.progress(), 0.0);
    rig.timers->advance(120'000);
    EXPECT_EQ(finished.count(), 0);

    rig.countdown.start(0ms);
    EXPECT_EQ(rig.countdown.length(), 60s) << "no length counts 60 s";
    rig.timers->advance(60'000);
    EXPECT_EQ(finished.count(), 1);
}

TEST(DismissCountdown, AClockThatJumpsIsClamped) {
    Rig rig;
    qint64 skew = 0;
    DismissCountdown countdown(rig.timers, [&] { return rig.timers->nowMs() + skew; });
    QSignalSpy finished(&countdown, &DismissCountdown::finished);
    countdown.start(60s);
    // Elapsed time becomes 200 - 50,000 = -49,800 ms, which reads as 0 instead of a negative
    // share.
    skew = -50'000;  // the wall clock went back
    rig.timers->advance(200);
    EXPECT_DOUBLE_EQ(countdown.progress(), 0.0);
    // Elapsed time is now 3,600,400 ms, far past the 60,000 ms length, so the next tick finishes,
    // and only once.
    skew = 3'600'000;  // and far forward
    rig.timers->advance(200);
    EXPECT_EQ(finished.count(), 1);
}
