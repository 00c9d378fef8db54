// A session closed while a page is still being sent: the send gets the disposal's
// grace to be answered, then ends (failed) instead of outliving the session, whether
// its post is on the wire or it waits between posts, and an answer that comes after
// the close touches nothing. A session destroyed without its disposal ends it at once.

#include "platform/unawaited_task.h"
#include "services/page/page_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace corvane::testing {
namespace {

using std::chrono::hours;

struct SendOutcome {
    bool ended = false;
    bool posted = true;
};

QCoro::Task<void> sendAndNote(services::SignalRPageService* service, SendOutcome* outcome) {
    QCoro::Task<bool> page = service->broadcast({QStringLiteral("Room 1")}, QStringLiteral("Room 1"));
    outcome->posted = co_await std::move(page);
    outcome->ended = true;
}

struct SendShutdownTest : PageFixture {
    void SetUp() override {
        PageFixture::SetUp();
        // The service's own waits, long enough that only the close can end one.
        service->waits().delay = {};
        service->waits().retryWait = [this](int) {
            waiting = true;
            return std::chrono::duration_cast<std::chrono::milliseconds>(hours(1));
        };
    }
    bool waiting = false;
};

TEST_F(SendShutdownTest, ClosedWithItsPostUnansweredTheSendEndsAndTheLateAnswerIsHarmless) {
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::parkAnswer());
    QSignalSpy parked(backend.get(), &backend::LocalBackend::answerParked);
    SendOutcome outcome;
    corvane::platform::startUnawaited(sendAndNote(service.get(), &outcome), QStringLiteral("test: send"));
    ASSERT_TRUE(corvane::testing::waitForCount(parked, 1));

    // As the main screen closes its session: dispose, then the service goes.
    corvane::testing::awaitTask(service->dispose());
    service.reset();
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return outcome.ended; }));
    EXPECT_FALSE(outcome.posted);
    EXPECT_FALSE(waiting) << "no wait for a retry once the session closed";

    // The backend answers late, to a client that is gone.
    EXPECT_EQ(backend->releaseParkedAnswers(), 1);
    EXPECT_TRUE(settle());
    EXPECT_EQ(commands(QStringLiteral("BroadcastSignal")).size(), 1);
}

TEST_F(SendShutdownTest, ClosedWithItsPostUnansweredTheSendIsTakenWhenTheAnswerComesWithinTheGrace) {
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::parkAnswer());
    QSignalSpy parked(backend.get(), &backend::LocalBackend::answerParked);
    SendOutcome outcome;
    corvane::platform::startUnawaited(sendAndNote(service.get(), &outcome), QStringLiteral("test: send"));
    ASSERT_TRUE(corvane::testing::waitForCount(parked, 1));

    QCoro::Task<void> disposing = service->dispose();
    // Closed for everything else, the session still waits for the page it was sending.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return service->isDisposed(); }));
    EXPECT_EQ(backend->releaseParkedAnswers(), 1);
    corvane::testing::awaitTask(std::move(disposing));
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return outcome.ended; }));
    EXPECT_TRUE(outcome.posted);
    EXPECT_EQ(commands(QStringLiteral("BroadcastSignal")).size(), 1);
}

TEST_F(SendShutdownTest, DisposedOrDestroyedWhileWaitingToRetryTheSendEnds) {
    for (const bool disposeFirst : {true, false}) {
        SCOPED_TRACE(disposeFirst ? "disposed" : "destroyed without dispose");
        if (!service) SetUp();
        failCommand("BroadcastSignal");
        waiting = false;
        SendOutcome outcome;
        corvane::platform::startUnawaited(sendAndNote(service.get(), &outcome), QStringLiteral("test: send"));
        ASSERT_TRUE(corvane::testing::waitUntil([&] { return waiting; }));
        if (disposeFirst) corvane::testing::awaitTask(service->dispose());
        service.reset();
        // An hour's wait ended with the session (after the disposal's grace): the send is
        // over, and posted nothing more.
        ASSERT_TRUE(corvane::testing::waitUntil([&] { return outcome.ended; }));
        EXPECT_FALSE(outcome.posted);
        EXPECT_EQ(commands(QStringLiteral("BroadcastSignal")).size(), 1);
    }
}

}  // namespace
}  // namespace corvane::testing
