// Qt timers behind the timer source: one-shot, repeating and cancelled.

#include "platform/timers/timer_source.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QTest>

using corvane::platform::QtTimerSource;

namespace {

TEST(QtTimerSourceTest, FiresOnceRepeatsAndCancels) {
    QtTimerSource timers;
    int once = 0, repeated = 0, cancelled = 0;
    timers.start(std::chrono::milliseconds(1), false, [&] { ++once; });
    auto stopRepeat = timers.start(std::chrono::milliseconds(1), true, [&] { ++repeated; });
    auto stopOther = timers.start(std::chrono::milliseconds(1), true, [&] { ++cancelled; });
    stopOther();
    stopOther();  // twice is harmless
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return repeated >= 3; }));
    stopRepeat();
    const int seen = repeated;
    // A timer started after the stop, due later than the others' period: once it fired, a
    // timer that was still running would have fired too.
    bool settled = false;
    timers.start(std::chrono::milliseconds(5), false, [&] { settled = true; });
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return settled; }));
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, seen);
    EXPECT_EQ(cancelled, 0);
}

TEST(QtTimerSourceTest, NoTimerOutlivesItsSource) {
    int fired = 0;
    std::function<void()> cancel;
    {
        QtTimerSource timers;
        cancel = timers.start(std::chrono::milliseconds(1), true, [&] { ++fired; });
    }
    QtTimerSource later;
    bool settled = false;
    later.start(std::chrono::milliseconds(5), false, [&] { settled = true; });
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return settled; }));
    cancel();  // after the source went away
    EXPECT_EQ(fired, 0);
}

}  // namespace
