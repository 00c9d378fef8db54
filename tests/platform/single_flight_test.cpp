/*
 * Checks that callers who join while a run is in progress share that run and its outcome, be it a
 * value or an exception. Each join passes a factory that is called only if no run is active. A
 * gate holds the runs open, so the tests can add callers first and let the run end later through
 * the event loop.
 */
#include "platform/single_flight.h"
#include "support/await_task.h"
#include "support/test_gate.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>

#include <stdexcept>

using corvane::platform::SingleFlight;

namespace {

// Lets the test decide when a run ends.
using Gate = corvane::testing::TestGate;

// The counter rises before the first suspension, so it counts runs that started and not runs that
// finished.
QCoro::Task<int> runUntilOpen(Gate* gate, int* runs, int answer) {
    ++*runs;
    // Waits for the signal rather than the gate's state, so the gate has to be opened after the
    // run began, and one gate can serve a later run again.
    auto opened = qCoro(gate, &Gate::opened);
    co_await opened;
    co_return answer;
}

QCoro::Task<void> failWhenOpen(Gate* gate) {
    auto opened = qCoro(gate, &Gate::opened);
    co_await opened;
    throw std::runtime_error("boom");
}

QCoro::Task<bool> throws(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const std::runtime_error&) {
        co_return true;
    }
    co_return false;
}

TEST(SingleFlightTest, CallersDuringARunShareItAndALaterCallStartsAnother) {
    SingleFlight<int> flight;
    Gate gate;
    int runs = 0;
    auto a = flight.join([&] { return runUntilOpen(&gate, &runs, 1); });
    // This factory is never called, so b receives 1 from the first run and not its own 2.
    auto b = flight.join([&] { return runUntilOpen(&gate, &runs, 2); });
    EXPECT_TRUE(flight.isRunning());
    gate.openSoon();
    EXPECT_EQ(corvane::testing::awaitTask(std::move(a)), 1);
    EXPECT_EQ(corvane::testing::awaitTask(std::move(b)), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(flight.isRunning());

    auto c = flight.join([&] { return runUntilOpen(&gate, &runs, 3); });
    gate.openSoon();
    EXPECT_EQ(corvane::testing::awaitTask(std::move(c)), 3);
    EXPECT_EQ(runs, 2);
}

TEST(SingleFlightTest, ARunThatEndsAtOnceAnswersAtOnce) {
    SingleFlight<int> flight;
    // The run completes inside join without suspending, so the flight must already be idle when
    // join returns.
    auto now = flight.join([]() -> QCoro::Task<int> { co_return 7; });
    EXPECT_FALSE(flight.isRunning());
    EXPECT_EQ(corvane::testing::awaitTask(std::move(now)), 7);
}

TEST(SingleFlightTest, EveryCallerGetsTheRunsException) {
    SingleFlight<void> flight;
    Gate gate;
    auto a = throws(flight.join([&] { return failWhenOpen(&gate); }));
    auto b = throws(flight.join([&] { return failWhenOpen(&gate); }));
    gate.openSoon();
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(a)));
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(b)));
    EXPECT_FALSE(flight.isRunning());
}

TEST(SingleFlightTest, TheRunOutlivesItsOwner) {
    Gate gate;
    int runs = 0;
    auto owner = std::make_unique<SingleFlight<int>>();
    auto waiting = owner->join([&] { return runUntilOpen(&gate, &runs, 5); });
    // The waiting caller must still get its 5, so the run's state cannot live solely inside the
    // destroyed object.
    owner.reset();
    gate.openSoon();
    EXPECT_EQ(corvane::testing::awaitTask(std::move(waiting)), 5);
}

}  // namespace
