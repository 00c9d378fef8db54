/*
 * Checks how a failed connect is sorted into rejected, unreachable or unknown, through both the
 * exception_ptr and the std::exception overloads. Most cases are exceptions built in place, but
 * one is a real time-out, produced by a coroutine that lets a bounded wait expire and hands the
 * caught exception back as a value. The text of the missing-account exception is pinned
 * separately.
 */
#include "platform/connect_failure.h"

#include "platform/bounded_task.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <system_error>

using namespace corvane::platform;

namespace {

// waitFor does not come back from a throwing task, so the failure is caught inside.
struct Caught {
    // Null when the wait ended without a failure.
    std::exception_ptr error;
};

// Holds only the pointer, so the timer must outlive the task.
QCoro::Task<void> untilFired(QTimer* timer) { co_await qCoro(timer).waitForTimeout(); }

// Yields the exception that boundedBy really throws, so the classification is tested against the
// true type and not a hand-made copy. The 1 ms bound runs against a one-hour timer, so the bound
// wins.
QCoro::Task<Caught> boundedWaitThatRunsOut() {
    using namespace std::chrono_literals;
    // Kept outside the handler because co_await is not allowed inside a catch block, and the
    // cleanup below has to await.
    std::exception_ptr failure;
    QTimer release;
    release.setSingleShot(true);
    release.start(std::chrono::hours(1));  // a timer that is not running counts as fired
    try {
        QCoro::Task<void> slow = untilFired(&release);
        co_await boundedBy(std::move(slow), 1ms, QStringLiteral("negotiate"));
    } catch (...) {
        failure = std::current_exception();
    }
    // The abandoned wait ends too, so nothing outlives the test.
    release.start(0);
    // The timer is a local of this coroutine, so the abandoned wait on it must finish before the
    // frame goes away; firing it at once releases that wait as well as this one.
    co_await qCoro(&release).waitForTimeout();
    co_return Caught{failure};
}

// Only a missing account, 401 and 403 count as rejected. Everything else that is recognised is
// unreachable, and what is not recognised, including a thrown int or a null pointer, is unknown.
TEST(ConnectFailureTest, ClassifiesByKind) {
    struct Case {
        std::exception_ptr error;
        ConnectFailure expected;
        const char* name;
    };
    const Case cases[] = {
        {std::make_exception_ptr(MissingAccountConnectException()), ConnectFailure::rejected, "missing account"},
        {std::make_exception_ptr(HttpStatusException(401)), ConnectFailure::rejected, "401"},
        {std::make_exception_ptr(HttpStatusException(403)), ConnectFailure::rejected, "403"},
        // Transient or proxy statuses never sign the device out.
        {std::make_exception_ptr(HttpStatusException(400)), ConnectFailure::unreachable, "400"},
        {std::make_exception_ptr(HttpStatusException(404)), ConnectFailure::unreachable, "404"},
        {std::make_exception_ptr(HttpStatusException(407)), ConnectFailure::unreachable, "407"},
        {std::make_exception_ptr(HttpStatusException(408)), ConnectFailure::unreachable, "408"},
        {std::make_exception_ptr(HttpStatusException(429)), ConnectFailure::unreachable, "429"},
        {std::make_exception_ptr(HttpStatusException(500)), ConnectFailure::unreachable, "500"},
        {std::make_exception_ptr(HttpStatusException(503)), ConnectFailure::unreachable, "503"},
        {std::make_exception_ptr(NetworkFailureException(HttpFailureKind::socket, "refused")),
         ConnectFailure::unreachable, "socket"},
        {std::make_exception_ptr(NetworkFailureException(HttpFailureKind::timeout, "slow")),
         ConnectFailure::unreachable, "timeout"},
        {std::make_exception_ptr(NetworkFailureException(HttpFailureKind::aborted, "aborted")),
         ConnectFailure::unreachable, "aborted"},
        {std::make_exception_ptr(HubProtocolException("bad handshake")), ConnectFailure::unreachable, "protocol"},
        {std::make_exception_ptr(std::logic_error("bug")), ConnectFailure::unknown, "other exception"},
        {std::make_exception_ptr(42), ConnectFailure::unknown, "not an exception"},
        {std::exception_ptr(), ConnectFailure::unknown, "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyConnectFailure(c.error), c.expected) << c.name;
}

// A connect that runs out of time is out of reach, whichever bound ran out.
TEST(ConnectFailureTest, EveryTimeOutIsUnreachable) {
    const std::exception_ptr bounded = corvane::testing::awaitTask(boundedWaitThatRunsOut()).error;
    // Must stop the test here: rethrowing a null exception_ptr further down would be undefined
    // behaviour.
    ASSERT_TRUE(bounded) << "the bound runs out first";
    struct Case {
        std::exception_ptr error;
        const char* name;
    };
    // The system_error entry depends on its code, not its type: the same type with
    // permission_denied is expected to be unknown at the end of this test.
    const Case cases[] = {
        {bounded, "bounded wait that ran out"},
        {std::make_exception_ptr(TimeoutError("getBounds timed out after 2000 ms")), "bounded-task time-out"},
        {std::make_exception_ptr(NetworkFailureException(HttpFailureKind::timeout, "Operation canceled")),
         "request time-out"},
        {std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::timed_out))), "system time-out"},
        {std::make_exception_ptr(HttpStatusException(408)), "408"},
        {std::make_exception_ptr(HttpStatusException(504)), "504"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyConnectFailure(c.error), ConnectFailure::unreachable) << c.name;
        // Rethrowing is the way to get a std::exception reference out of the pointer, so the
        // second overload sees the same object and must agree with the first.
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(classifyConnectFailure(e), ConnectFailure::unreachable) << c.name;
        }
    }
    // Other system errors stay unknown.
    EXPECT_EQ(classifyConnectFailure(
                  std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::permission_denied)))),
              ConnectFailure::unknown);
}

TEST(ConnectFailureTest, MissingAccountText) {
    // Compared byte for byte; the three escapes are the UTF-8 form of a long dash.
    EXPECT_STREQ(MissingAccountConnectException().what(),
                 "MissingAccountConnectException: connect refused \xE2\x80\x94 no account (no outseta:accountUid "
                 "claim and no fallback account)");
}

}  // namespace
