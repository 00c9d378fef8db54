/*
 * Runs small coroutines through awaitTask and checks three outcomes: the task's value, the task's
 * own exception, and TaskTimeout once the bound has passed. The helpers either finish before they
 * ever suspend or first wait a millisecond on a timer, so awaitTask meets both finished and
 * pending tasks. The timeout test lends its own timer and flag to the coroutine it abandons, so it
 * has to let that coroutine finish before it returns.
 */
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;
using corvane::testing::awaitTask;
using corvane::testing::TaskTimeout;

namespace {

QCoro::Task<int> answerAtOnce(int value) { co_return value; }

QCoro::Task<int> answerAfterTimer(int value) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1ms);
    co_await qCoro(&timer).waitForTimeout();
    co_return value;
}

QCoro::Task<void> throwAtOnce() {
    throw std::runtime_error("refused at once");
    // Never reached, but it makes this function a coroutine: without it the exception would leave
    // the call itself and not be stored in the task.
    co_return;
}

QCoro::Task<int> throwAfterTimer() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1ms);
    co_await qCoro(&timer).waitForTimeout();
    throw std::runtime_error("refused after a wait");
}

QCoro::Task<void> untilFired(QTimer* timer, bool* ended) {
    co_await qCoro(timer).waitForTimeout();
    *ended = true;
}

// Has no default value, which QCoro::waitFor needs.
struct Reading {
    explicit Reading(int v) : value(v) {}
    int value;
};

QCoro::Task<Reading> readAfterTimer() {
    co_await answerAfterTimer(0);
    co_return Reading(7);
}

TEST(AwaitTaskTest, GivesTheResultOfATaskThatEndsAtOnceOrLater) {
    EXPECT_EQ(awaitTask(answerAtOnce(3)), 3);
    EXPECT_EQ(awaitTask(answerAfterTimer(4)), 4);
    // The named task is passed as an lvalue, where the other calls pass temporaries. QCoro tasks
    // start eagerly, so its timer is already running here.
    QCoro::Task<int> held = answerAfterTimer(5);
    EXPECT_EQ(awaitTask(held), 5);
    EXPECT_EQ(awaitTask(readAfterTimer()).value, 7);
}

// QCoro::waitFor never comes back from these: the test waited out the ctest time-out.
TEST(AwaitTaskTest, RethrowsTheExceptionOfATaskThatThrows) {
    struct Case {
        const char* name;
        std::function<void()> await;
        std::string message;
    };
    const Case cases[] = {
        {"before its first wait", [] { awaitTask(throwAtOnce()); }, "refused at once"},
        {"after a wait", [] { (void)awaitTask(throwAfterTimer()); }, "refused after a wait"},
    };
    for (const Case& c : cases) {
        try {
            c.await();
            // Does not throw, so the remaining case still runs.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.name;
        }
    }
}

TEST(AwaitTaskTest, ATaskThatOutlivesTheBoundFailsWithWhereItWasAwaited) {
    QTimer release;
    release.setSingleShot(true);
    release.start(std::chrono::hours(1));  // a timer that is not running counts as fired
    bool ended = false;
    try {
        awaitTask(untilFired(&release, &ended), 1ms);
        ADD_FAILURE() << "no timeout";
    } catch (const TaskTimeout& timeout) {
        const std::string message = timeout.what();
        EXPECT_NE(message.find("await_task_test.cpp:"), std::string::npos) << message;
        EXPECT_NE(message.find("did not end within 1 ms"), std::string::npos) << message;
    }
    // Giving up on the wait must not have resumed the task.
    EXPECT_FALSE(ended);
    // The abandoned task ends too, so nothing outlives the test.
    release.start(0);
    // The restarted timer resumes the coroutine, which writes through its pointer to `ended`; that
    // must happen while both locals still exist.
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return ended; }));
}

}  // namespace
