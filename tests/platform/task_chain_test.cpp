/*
 * Checks that steps entering a chain take turns in order, and that a turn and its chain may end in
 * either order. A step awaits enter, works while it holds the returned turn, and frees the chain
 * when the turn is destroyed. The start mode decides whether an idle chain admits the step within
 * the caller's stack or only later from the event loop.
 */
#include "platform/task_chain.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QStringList>

#include <memory>
#include <optional>

using corvane::platform::TaskChain;

namespace {

// The turn is never used by name, but it must stay a local variable: it is held until the body
// ends, which keeps the next step out meanwhile.
QCoro::Task<void> step(TaskChain& chain, TaskChain::Start start, QString name, QStringList& log) {
    auto turn = co_await chain.enter(start);
    log << name;
}

TEST(TaskChainTest, StartsOnAnIdleChainAtOnceOrAfterTheCallersTurn) {
    struct Case {
        TaskChain::Start start;
        bool ranInCallersStack;
        const char* name;
    };
    const Case cases[] = {
        {TaskChain::Start::now, true, "now"},
        {TaskChain::Start::nextTurn, false, "next turn"},
    };
    for (const auto& c : cases) {
        TaskChain chain;
        QStringList log;
        auto first = step(chain, c.start, QStringLiteral("first"), log);
        EXPECT_EQ(log.size() == 1, c.ranInCallersStack) << c.name;
        // Constrains only the "now" case: there the step has already run to its end, so its turn
        // must have been given back.
        EXPECT_FALSE(c.ranInCallersStack && !chain.idle()) << c.name;
        auto second = step(chain, c.start, QStringLiteral("second"), log);
        corvane::testing::awaitTask(std::move(first));
        corvane::testing::awaitTask(std::move(second));
        EXPECT_EQ(log, QStringList({QStringLiteral("first"), QStringLiteral("second")})) << c.name << " keeps order";
        EXPECT_TRUE(chain.idle()) << c.name;
    }
}

// The owner of the chain went while a step held its turn (a screen left mid-work):
// the turn ends without touching the chain.
TEST(TaskChainTest, ATurnOutlivesItsChain) {
    auto* chain = new TaskChain;
    std::optional<TaskChain::Turn> turn;
    corvane::testing::awaitTask([](TaskChain* c, std::optional<TaskChain::Turn>* out) -> QCoro::Task<void> {
        out->emplace(co_await c->enter());
    }(chain, &turn));
    ASSERT_TRUE(turn.has_value());
    delete chain;
    turn.reset();
}

}  // namespace

TEST(TaskChainTest, AChainThatGoesWhileAStepWaitsForTheNextTurnHandsItNoTurn) {
    auto chain = std::make_unique<TaskChain>();
    auto waiting = [](TaskChain& c) -> QCoro::Task<bool> {
        auto turn = co_await c.enter(TaskChain::Start::nextTurn);
        co_return turn.held();
    }(*chain);
    // The chain goes before the event loop has run, so the waiting step still resumes but finds
    // that its turn is not held.
    chain.reset();
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(waiting)));
}
