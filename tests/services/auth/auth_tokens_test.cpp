/*
 * Checks the static token helpers of AuthService with tokens made on the spot: claims are read out
 * of the payload, expiry is judged with a margin, and text meant for messages loses its tokens and
 * is cut to length.
 */
#include "services/auth/auth_service.h"
#include "support/token_test_util.h"

#include <gtest/gtest.h>

using corvane::services::AuthService;
using corvane::testing::jwtExpiringIn;
using corvane::testing::makeJwt;

namespace {

// The claims themselves are read (and tested) in models::JwtClaims; these are the forwards.
TEST(AuthTokensTest, ForwardsToTheClaimsAndJudgesExpiryByTheWallClock) {
    EXPECT_EQ(AuthService::expSeconds(makeJwt({{"exp", 4102444800}})), 4102444800);
    EXPECT_EQ(AuthService::extractAccountUid(makeJwt({{"outseta:accountUid", "acc-1"}})), QStringLiteral("acc-1"));
    EXPECT_EQ(AuthService::extractEmail(makeJwt({{"email", "x@y.z"}})), QStringLiteral("x@y.z"));
    EXPECT_TRUE(AuthService::decodeJwtPayload(QStringLiteral("abc")).empty());
    // Thirty seconds left already counts as expired and an hour does not; a string that is no JWT
    // has no expiry and counts as still good.
    EXPECT_TRUE(AuthService::isExpired(jwtExpiringIn(30)));
    EXPECT_FALSE(AuthService::isExpired(jwtExpiringIn(3600)));
    EXPECT_FALSE(AuthService::isExpired(QStringLiteral("abc")));
}

TEST(AuthTokensTest, EchoSafeCutsAndMasksTokens) {
    const QString jwt = makeJwt({{"email", "someone@example.com"}, {"exp", 1}});
    const QString echoed = AuthService::echoSafe(("bad: " + jwt + " and " + QString(40, 'A')).toUtf8());
    EXPECT_FALSE(echoed.contains(jwt));
    EXPECT_FALSE(echoed.contains(QString(40, 'A')));
    EXPECT_TRUE(echoed.startsWith(QStringLiteral("bad: [redacted]")));
    // The limit may be passed by one character at most, hence the + 1 below.
    const QString longText = AuthService::echoSafe(QByteArray(2000, 'x').replace(10, 1, " "));
    EXPECT_LE(longText.size(), AuthService::kMaxEchoedBody + 1);
}

}  // namespace
