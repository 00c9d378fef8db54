/*
 * Checks that callers suspend until release, then go on in the order they came, and that later
 * callers pass straight through. Release resumes the waiting callers before it returns, so the
 * order can be compared right after it without an event loop.
 */
#include "platform/waiting_callers.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <coroutine>
#include <vector>

using corvane::platform::WaitingCallers;

namespace {

QCoro::Task<void> waitAndNote(WaitingCallers* callers, std::vector<int>* order, int id) {
    co_await callers->wait();
    order->push_back(id);
}

TEST(WaitingCallersTest, CallersGoOnInArrivalOrderAndLaterOnesAtOnce) {
    WaitingCallers callers;
    std::vector<int> order;
    [[maybe_unused]] auto first = waitAndNote(&callers, &order, 1);
    [[maybe_unused]] auto second = waitAndNote(&callers, &order, 2);
    EXPECT_TRUE(order.empty());
    callers.release();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    [[maybe_unused]] auto late = waitAndNote(&callers, &order, 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3})) << "a wait after the release does not suspend";
    EXPECT_TRUE(callers.released());
}

TEST(WaitingCallersTest, ACallerGoneWhileWaitingIsNeverResumed) {
    WaitingCallers callers;
    std::vector<int> order;
    [[maybe_unused]] auto kept = waitAndNote(&callers, &order, 1);
    {
        // Stands for a caller's frame destroyed while it waits.
        WaitingCallers::Awaiter gone = callers.wait();
        // Registers a waiter by hand with a handle whose resumption does nothing. The awaiter is
        // destroyed at the end of this scope, so it must have left the list before release walks
        // it.
        gone.await_suspend(std::noop_coroutine());
    }
    callers.release();
    EXPECT_EQ(order, std::vector<int>{1});
}

}  // namespace
