/*
 * Checks how AckPoster takes one acknowledgement from the press to its echo. A press calls
 * acknowledge(), which asks the store, posts the command and moves the attempt through sending to
 * awaitingEcho or failed. The echo, or a store that already knows the acknowledgement, ends the
 * attempt. AckBackend stands in for both the network and the store: it records the commands and
 * answers them from a list, by an exception, or only when the test opens its gate. It must outlive
 * the tasks that use it, because its functions point back to it.
 */
#include "services/alerts/ack_poster.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>

#include <QCoroSignal>

#include <memory>

using corvane::models::AckCommand;
using corvane::models::CompactAckDelivery;
using corvane::services::AckPoster;

namespace {

// Posts that stay in flight until the test opens the gate with "ok" or "fail", the result.
struct AckBackend {
    AckBackend() { gate.setSingleShot(true); }
    // Lets the held post go with the given answer.
    void open(const QString& answer) {
        // The answer is set before the timer starts, because the waiting post reads it as soon as
        // the gate fires.
        gateAnswer = answer;
        gate.start(0);
    }

    // A timer as the gate: QCoro 0.8 mishandles private signals such as objectNameChanged.
    QTimer gate;
    QString gateAnswer;
    QList<AckCommand> posted;
    QSet<QString> store;
    bool hold = false;
    bool throwNext = false;
    QList<bool> results;

    AckPoster::Post post() {
        return [this](AckCommand command) -> QCoro::Task<bool> {
            // Recorded before the outcome is decided, so posts that throw or fail are counted too.
            posted << command;
            if (throwNext) {
                // Cleared before the throw, so only one post fails this way and the next one runs
                // normally.
                throwNext = false;
                throw std::runtime_error("socket gone");
            }
            if (hold) {
                gate.start(std::chrono::hours(24));  // a timer that is not running counts as fired
                co_await qCoro(&gate).waitForTimeout();
                const bool ok = gateAnswer == QStringLiteral("ok");
                co_return ok;
            }
            // Without planned results a post succeeds.
            const bool result = results.isEmpty() ? true : results.takeFirst();
            co_return result;
        };
    }
    AckPoster::StoreHasAck storeHasAck() {
        return [this](const QString& id) { return store.contains(id); };
    }
};

// The signal is the same for each command, so the tests work on one attempt, while channel and
// version can differ between presses.
AckCommand cmd(const QString& channel = QStringLiteral("c1"), qint64 version = 2) {
    return AckCommand{QStringLiteral("s1"), channel, version};
}

}  // namespace

TEST(AckPoster, TwoQuickPressesPostOneAcknowledgement) {
    AckBackend backend;
    backend.hold = true;
    AckPoster poster(backend.post(), backend.storeHasAck());
    // The task runs until the held post before it returns, so the state is already sending on the
    // next line.
    auto first = poster.acknowledge(cmd());
    EXPECT_EQ(poster.stateOf(QStringLiteral("s1")), CompactAckDelivery::sending);
    EXPECT_FALSE(corvane::testing::awaitTask(poster.acknowledge(cmd()))) << "ignored while sending";
    backend.open(QStringLiteral("ok"));
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(first)));
    // A successful post does not end the attempt. It keeps blocking further presses until the echo
    // arrives, which then clears the state.
    EXPECT_EQ(poster.stateOf(QStringLiteral("s1")), CompactAckDelivery::awaitingEcho);
    EXPECT_FALSE(corvane::testing::awaitTask(poster.acknowledge(cmd()))) << "ignored while awaiting the echo";
    EXPECT_EQ(backend.posted.size(), 1);
    poster.echoArrived(QStringLiteral("s1"));
    EXPECT_EQ(poster.stateOf(QStringLiteral("s1")), std::nullopt);
}

TEST(AckPoster, AFailureIsNeverTakenForAnAcknowledgementAndRetryRepostsTheSameCommand) {
    AckBackend backend;
    backend.results = {false, true};
    AckPoster poster(backend.post(), backend.storeHasAck());
    std::vector<std::optional<CompactAckDelivery>> seen;
    // The handler runs inside the signal and reads the state back, so it sees the right value only
    // if the state is set before the signal goes out.
    QObject::connect(&poster, &AckPoster::attemptChanged,
                     [&](const QString& id) { seen.push_back(poster.stateOf(id)); });
    EXPECT_FALSE(corvane::testing::awaitTask(poster.acknowledge(cmd(QStringLiteral("c1"), 2))));
    EXPECT_EQ(poster.stateOf(QStringLiteral("s1")), CompactAckDelivery::failed);
    EXPECT_FALSE(poster.isBlocked(QStringLiteral("s1")));
    // The channel choice changed meanwhile: the retry still posts the first command.
    EXPECT_TRUE(corvane::testing::awaitTask(poster.acknowledge(cmd(QStringLiteral("c7"), 5))));
    ASSERT_EQ(backend.posted.size(), 2);
    EXPECT_EQ(backend.posted[0], backend.posted[1]);
    poster.echoArrived(QStringLiteral("s1"));
    using D = CompactAckDelivery;
    // One signal per step: sending and failed for the first press, sending and awaitingEcho for
    // the retry, and no state after the echo.
    EXPECT_EQ(seen, (std::vector<std::optional<D>>{D::sending, D::failed, D::sending, D::awaitingEcho, std::nullopt}));
}

TEST(AckPoster, AThrowingPostFailsAndAKnownAcknowledgementIsNotPosted) {
    AckBackend backend;
    backend.throwNext = true;
    AckPoster poster(backend.post(), backend.storeHasAck());
    // The exception does not reach the caller. It ends as false, the same as a refused post.
    EXPECT_FALSE(corvane::testing::awaitTask(poster.acknowledge(cmd())));
    EXPECT_EQ(poster.stateOf(QStringLiteral("s1")), CompactAckDelivery::failed);

    // The store learned of the acknowledgement (another device): no post.
    backend.store.insert(QStringLiteral("s1"));
    // The answer is true without a post, since the acknowledgement already exists. The one
    // recorded command is the earlier one that threw.
    EXPECT_TRUE(corvane::testing::awaitTask(poster.acknowledge(cmd())));
    EXPECT_EQ(backend.posted.size(), 1);

    // A failed post while the store meanwhile shows it: the attempt ends, true.
    AckBackend other;
    other.results = {false};
    // Says no before the post and yes after it, so the first check lets the command through and
    // the check after the failed post finds the acknowledgement.
    AckPoster second(other.post(), [&](const QString&) { return !other.posted.isEmpty(); });
    EXPECT_TRUE(corvane::testing::awaitTask(second.acknowledge(cmd())));
    EXPECT_EQ(second.stateOf(QStringLiteral("s1")), std::nullopt);
}

TEST(AckPoster, APosterDestroyedMidPostAnswersThePostsResult) {
    AckBackend backend;
    backend.hold = true;
    auto poster = std::make_unique<AckPoster>(backend.post(), backend.storeHasAck());
    auto task = poster->acknowledge(cmd());
    poster.reset();
    // The gate opens only after the poster is gone, so the answer cannot arrive any earlier.
    backend.open(QStringLiteral("fail"));
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(task)));
}
