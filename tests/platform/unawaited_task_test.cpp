/*
 * Checks that a task nobody awaits still reports what it throws to the handler given at its start.
 * A gate keeps the step suspended until startUnawaited has returned, so the exception arises
 * later, from the event loop, where no caller could catch it.
 */
#include "platform/unawaited_task.h"
#include "platform/exception_text.h"
#include "support/test_gate.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QStringList>

#include <stdexcept>

using corvane::testing::TestGate;

namespace {

QCoro::Task<void> stepAfter(TestGate& gate, bool fails) {
    // An already open gate is passed at once, since awaiting a signal that was emitted earlier
    // would never finish.
    if (!gate.isOpen()) co_await qCoro(&gate, &TestGate::opened);
    if (fails) throw std::runtime_error("the step broke");
}

TEST(UnawaitedTaskTest, HandsWhatAStepThrowsAfterItsWaitToTheAreasHandler) {
    struct Case {
        bool fails;
        QStringList reported;
        const char* name;
    };
    const Case cases[] = {
        {true, {QStringLiteral("the step broke")}, "a failed step"},
        {false, {}, "a step that ends well"},
    };
    for (const Case& c : cases) {
        TestGate gate;
        QStringList reported;
        // Raised by the body on success and by the handler on failure, so one wait for 1 covers
        // both cases.
        int ended = 0;
        corvane::platform::startUnawaited(
            [](TestGate& g, bool fails, int& done) -> QCoro::Task<void> {
                co_await stepAfter(g, fails);
                ++done;
            }(gate, c.fails, ended),
            [&reported, &ended](std::exception_ptr error) {
                reported << corvane::platform::exceptionText(error);
                ++ended;
            });
        EXPECT_TRUE(reported.isEmpty()) << c.name << ": nothing before the wait ends";
        gate.openSoon();
        EXPECT_TRUE(corvane::testing::waitUntil([&] { return ended == 1; })) << c.name;
        EXPECT_EQ(reported, c.reported) << c.name;
    }
}

}  // namespace
