// The last work of a run: counted while it runs, also when it fails, and the
// settle that runs the event loop until it ended or its bound passed.

#include "platform/last_work.h"
#include "support/test_gate.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <stdexcept>

using corvane::platform::LastWork;

namespace {

// Lets the test decide when a work ends.
using Gate = corvane::testing::TestGate;

QCoro::Task<void> waitFor(Gate* gate, bool fail) {
    co_await qCoro(gate, &Gate::opened);
    if (fail) throw std::runtime_error("upload refused");
}

// Long enough never to decide a verdict: the work ends on the next turn of the loop.
constexpr std::chrono::milliseconds kGenerous{20000};

TEST(LastWork, SettlesOnceEveryWorkEndedAlsoAFailedOne) {
    LastWork work;
    Gate first;
    Gate second;
    work.start(waitFor(&first, false), QStringLiteral("first"));
    work.start(waitFor(&second, true), QStringLiteral("second"));
    EXPECT_EQ(work.running(), 2);
    first.openSoon();
    second.openSoon();
    EXPECT_TRUE(work.settle(kGenerous));
    EXPECT_EQ(work.running(), 0);
}

TEST(LastWork, WorkThatEndsAtOnceLeavesNothingToSettle) {
    LastWork work;
    work.start([]() -> QCoro::Task<void> { co_return; }(), QStringLiteral("at once"));
    EXPECT_EQ(work.running(), 0);
    EXPECT_TRUE(work.settle(std::chrono::milliseconds(0)));
}

TEST(LastWork, WorkStillWaitingAtTheBoundIsLeftRunning) {
    LastWork work;
    Gate later;
    work.start(waitFor(&later, false), QStringLiteral("later"));
    // Nothing opens the gate while the first settle runs.
    EXPECT_FALSE(work.settle(std::chrono::milliseconds(1)));
    EXPECT_EQ(work.running(), 1);
    later.openSoon();
    EXPECT_TRUE(work.settle(kGenerous));
}

TEST(LastWork, NamesWhatIsStillRunning) {
    LastWork work;
    Gate first;
    Gate second;
    work.start(waitFor(&first, false), QStringLiteral("Session services dispose"));
    work.start(waitFor(&second, false), QStringLiteral("Local network dispose"));
    EXPECT_EQ(work.runningNames(), (QStringList{"Session services dispose", "Local network dispose"}));
    first.openSoon();
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return work.running() == 1; }));
    EXPECT_EQ(work.runningNames(), QStringList{"Local network dispose"});
    second.openSoon();
    EXPECT_TRUE(work.settle(kGenerous));
}

// The work that needs the screens settles first; the rest may still run.
TEST(LastWork, TheScreensWorkSettlesOnItsOwn) {
    LastWork work;
    Gate screens;
    Gate rest;
    work.start(waitFor(&rest, false), QStringLiteral("rest"));
    work.startWhileScreensLive(waitFor(&screens, false), QStringLiteral("Setup writes"));
    screens.openSoon();
    EXPECT_TRUE(work.settleScreenWork(kGenerous));
    EXPECT_EQ(work.runningNames(), QStringList{"rest"});
    EXPECT_TRUE(work.settleScreenWork(std::chrono::milliseconds(0))) << "nothing of the screens is left";
    rest.openSoon();
    EXPECT_TRUE(work.settle(kGenerous));
}

}  // namespace
