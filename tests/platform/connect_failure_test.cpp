#include "platform/connect_failure.h"

#include <gtest/gtest.h>

using namespace corvane::platform;

namespace {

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

TEST(ConnectFailureTest, MissingAccountText) {
    EXPECT_STREQ(MissingAccountConnectException().what(),
                 "MissingAccountConnectException: connect refused \xE2\x80\x94 no account (no outseta:accountUid "
                 "claim and no fallback account)");
}

}  // namespace
