/*
 * Exercises the record of acknowledgement attempts, which is keyed by page id. begin() starts an
 * attempt and hands out a ticket, finish() reports the post's result against that ticket, and
 * echoArrived() ends the attempt. An attempt moves from sending to awaitingEcho or failed, and
 * disappears once the acknowledgement is seen. A failed attempt can be started again, and it then
 * keeps its first command. Tickets let a result from an earlier try be told apart from the current
 * one.
 */
#include "models/signals/ack_attempts.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

using D = CompactAckDelivery;

// The defaults let a test name just the page when channel and version don't matter.
AckCommand command(const QString& id, const QString& channel = QStringLiteral("c1"), qint64 version = 3) {
    return AckCommand{id, channel, version};
}

}  // namespace

TEST(AckAttempts, TransitionsTable) {
    // Each row runs steps on a fresh set and checks the state after each one.
    enum class Step { begin, posted, failed, postedStoreHas, echo };
    // Steps and states run in parallel, one state per step, while begun has an entry for begin
    // steps alone. An empty state means that no attempt is held for the page.
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::optional<D>> states;
        std::vector<bool> begun;  // for begin steps, whether an attempt started
    };
    const Row rows[] = {
        {"post then echo",
         {Step::begin, Step::posted, Step::echo},
         {D::sending, D::awaitingEcho, std::nullopt},
         {true}},
        {"store already shows it after the post",
         {Step::begin, Step::postedStoreHas},
         {D::sending, std::nullopt},
         {true}},
        {"failed then retried",
         {Step::begin, Step::failed, Step::begin, Step::posted, Step::echo},
         {D::sending, D::failed, D::sending, D::awaitingEcho, std::nullopt},
         {true, true}},
        {"second press while sending is refused", {Step::begin, Step::begin}, {D::sending, D::sending}, {true, false}},
        {"second press while awaiting the echo is refused",
         {Step::begin, Step::posted, Step::begin},
         {D::sending, D::awaitingEcho, D::awaitingEcho},
         {true, false}},
        {"an echo ends a failed attempt",
         {Step::begin, Step::failed, Step::echo},
         {D::sending, D::failed, std::nullopt},
         {true}},
    };
    for (const Row& row : rows) {
        AckAttempts attempts;
        // Holds the ticket of the last begin that was accepted. The finishing steps dereference
        // it, so a row must have a successful begin before any of them.
        std::optional<AckTicket> ticket;
        size_t beginIndex = 0;
        for (size_t i = 0; i < row.steps.size(); ++i) {
            switch (row.steps[i]) {
                case Step::begin: {
                    auto t = attempts.begin(command(QStringLiteral("s1")));
                    // The index moves on just for begin steps, and at() throws if a row lists too
                    // few results.
                    EXPECT_EQ(t.has_value(), row.begun.at(beginIndex++)) << row.name << " step " << i;
                    // A refused begin returns nothing and must not wipe the ticket of the attempt
                    // still running.
                    if (t) ticket = t;
                    break;
                }
                case Step::posted: attempts.finish(*ticket, true, false); break;
                case Step::failed: attempts.finish(*ticket, false, false); break;
                // The last flag says the store already shows the acknowledgement. The attempt then
                // ends at once instead of waiting for an echo.
                case Step::postedStoreHas: attempts.finish(*ticket, true, true); break;
                case Step::echo: attempts.echoArrived(QStringLiteral("s1")); break;
            }
            EXPECT_EQ(attempts.stateOf(QStringLiteral("s1")), row.states.at(i)) << row.name << " step " << i;
        }
    }
}

TEST(AckAttempts, OnlySendingAndAwaitingEchoBlock) {
    AckAttempts attempts;
    EXPECT_FALSE(attempts.isBlocked(QStringLiteral("s1")));
    auto t = attempts.begin(command(QStringLiteral("s1")));
    EXPECT_TRUE(attempts.isBlocked(QStringLiteral("s1")));
    EXPECT_FALSE(attempts.isBlocked(QStringLiteral("s2"))) << "attempts are per page";
    attempts.finish(*t, false, false);
    EXPECT_FALSE(attempts.isBlocked(QStringLiteral("s1"))) << "a failure lets the user retry";
    // An empty page id is refused, since attempts are told apart by that id.
    EXPECT_FALSE(attempts.begin(command(QString())).has_value()) << "no page, no attempt";
}

TEST(AckAttempts, AFailedPostIsNeverTakenForAnAcknowledgement) {
    AckAttempts attempts;
    auto t = attempts.begin(command(QStringLiteral("s1")));
    attempts.finish(*t, false, false);
    EXPECT_EQ(attempts.stateOf(QStringLiteral("s1")), D::failed);
    // Waiting for an echo would suggest that the post went through, so a failure must keep its own
    // state.
    EXPECT_NE(attempts.stateOf(QStringLiteral("s1")), D::awaitingEcho);
    EXPECT_EQ(attempts.size(), 1) << "the failure stays until an acknowledgement is really seen";
}

TEST(AckAttempts, RetryPostsTheFirstAttemptsCommand) {
    AckAttempts attempts;
    auto first = attempts.begin(command(QStringLiteral("s1"), QStringLiteral("c1"), 3));
    attempts.finish(*first, false, false);
    // Meanwhile the channel choice and the page's version moved on.
    auto retry = attempts.begin(command(QStringLiteral("s1"), QStringLiteral("c9"), 4));
    ASSERT_TRUE(retry.has_value());
    // The retry asks for channel c9 and version 4 but gets c1 and 3 back, so what is sent again is
    // exactly what failed.
    EXPECT_EQ(retry->command, first->command);
    EXPECT_EQ(attempts.commandOf(QStringLiteral("s1")), first->command);
    // After the attempt ends a new one takes the new command.
    attempts.echoArrived(QStringLiteral("s1"));
    auto fresh = attempts.begin(command(QStringLiteral("s1"), QStringLiteral("c9"), 4));
    EXPECT_EQ(fresh->command, command(QStringLiteral("s1"), QStringLiteral("c9"), 4));
}

TEST(AckAttempts, ALateResultNeverOverwritesANewerAttempt) {
    AckAttempts attempts;
    auto first = attempts.begin(command(QStringLiteral("s1")));
    attempts.finish(*first, false, false);
    // Both attempts carry an equal command, so the tickets must differ in something besides the
    // command for the late result to be recognised.
    auto second = attempts.begin(command(QStringLiteral("s1")));
    // The first post's result comes again (a duplicate callback): ignored.
    attempts.finish(*first, true, false);
    EXPECT_EQ(attempts.stateOf(QStringLiteral("s1")), D::sending);
    // The current ticket still works after the stale one was ignored.
    attempts.finish(*second, true, false);
    EXPECT_EQ(attempts.stateOf(QStringLiteral("s1")), D::awaitingEcho);
}
