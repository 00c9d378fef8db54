#include "platform/task_chain.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QStringList>

using corvane::platform::TaskChain;

namespace {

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
        EXPECT_FALSE(c.ranInCallersStack && !chain.idle()) << c.name;
        auto second = step(chain, c.start, QStringLiteral("second"), log);
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        EXPECT_EQ(log, QStringList({QStringLiteral("first"), QStringLiteral("second")})) << c.name << " keeps order";
        EXPECT_TRUE(chain.idle()) << c.name;
    }
}

}  // namespace
