#include "services/auth/auth_service.h"
#include "token_test_util.h"

#include <gtest/gtest.h>

#include <limits>

using corvane::services::AuthService;
using corvane::testing::makeJwt;
using Json = nlohmann::ordered_json;

namespace {

QString withPayload(const QByteArray& payloadB64) {
    return QStringLiteral("eyJhbGciOiJub25lIn0.%1.sig").arg(QString::fromLatin1(payloadB64));
}

TEST(AuthTokensTest, PartsOtherThanThreeHaveNoClaims) {
    const QString good = makeJwt({{"exp", 4102444800}});
    const QStringList parts = good.split('.');
    for (const QString& token : {parts[0] + "." + parts[1], good + ".extra", QString(), QStringLiteral("abc")}) {
        EXPECT_TRUE(AuthService::decodeJwtPayload(token).empty()) << token.toStdString();
        EXPECT_FALSE(AuthService::expSeconds(token).has_value());
        EXPECT_FALSE(AuthService::isExpired(token));
    }
    EXPECT_EQ(AuthService::expSeconds(good), 4102444800);
}

TEST(AuthTokensTest, DecodesUrlAlphabetWithoutPaddingAndStandardAlphabet) {
    // {"email":"a?b>c"} has "?" and ">" so the base64 holds "/" or "+" (standard) and "_" or "-" (url).
    const QByteArray json = R"({"email":"a?>?>b","n":1})";
    const QByteArray url = json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray std = json.toBase64();
    ASSERT_TRUE(url.contains('_') || url.contains('-'));
    ASSERT_TRUE(std.contains('/') || std.contains('+'));
    EXPECT_EQ(AuthService::extractEmail(withPayload(url)), QStringLiteral("a?>?>b"));
    EXPECT_EQ(AuthService::extractEmail(withPayload(std)), QStringLiteral("a?>?>b"));
}

TEST(AuthTokensTest, NonObjectsAndBrokenPayloadsGiveNoClaims) {
    const auto b64 = [](const QByteArray& raw) {
        return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    EXPECT_TRUE(AuthService::decodeJwtPayload(withPayload(b64("[1,2]"))).empty());
    EXPECT_TRUE(AuthService::decodeJwtPayload(withPayload(b64("not json"))).empty());
    EXPECT_TRUE(AuthService::decodeJwtPayload(withPayload("***")).empty());
    // Invalid UTF-8 inside a string value.
    EXPECT_TRUE(AuthService::decodeJwtPayload(withPayload(b64("{\"email\":\"\xC3\x28\"}"))).empty());
    EXPECT_TRUE(AuthService::decodeJwtPayload(withPayload(b64("{\"email\":\"\xFF\"}"))).empty());
}

TEST(AuthTokensTest, ExpiryForms) {
    EXPECT_EQ(AuthService::expSeconds(makeJwt({{"exp", "1700000000"}})), 1700000000);
    EXPECT_EQ(AuthService::expSeconds(makeJwt({{"exp", 1700000000.9}})), 1700000000);
    EXPECT_FALSE(AuthService::expSeconds(makeJwt({{"exp", "soon"}})).has_value());
    EXPECT_FALSE(AuthService::expSeconds(makeJwt({{"exp", true}})).has_value());
    EXPECT_FALSE(AuthService::expSeconds(makeJwt({{"exp", nullptr}})).has_value());
}

TEST(AuthTokensTest, ExpiredThirtySecondsEarly) {
    const qint64 now = 1'800'000'000;
    EXPECT_TRUE(AuthService::isExpired(makeJwt({{"exp", now + 30}}), now));
    EXPECT_FALSE(AuthService::isExpired(makeJwt({{"exp", now + 31}}), now));
    EXPECT_TRUE(AuthService::isExpired(makeJwt({{"exp", now - 100}}), now));
    EXPECT_FALSE(AuthService::isExpired(makeJwt({{"sub", "x"}}), now));
}

TEST(AuthTokensTest, ExpiriesAtTheEdgesOfTheIntegerRangeDoNotWrapRound) {
    const qint64 now = 1'800'000'000;
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    EXPECT_TRUE(AuthService::isExpired(makeJwt({{"exp", lowest}}), now));
    EXPECT_TRUE(AuthService::isExpired(makeJwt({{"exp", lowest + 29}}), now));
    EXPECT_TRUE(AuthService::isExpired(makeJwt({{"exp", "-9223372036854775808"}}), now));
    EXPECT_FALSE(AuthService::isExpired(makeJwt({{"exp", highest}}), now));
}

TEST(AuthTokensTest, AccountAndEmailClaims) {
    EXPECT_EQ(AuthService::extractAccountUid(makeJwt({{"outseta:accountUid", "acc-1"}})), QStringLiteral("acc-1"));
    EXPECT_EQ(AuthService::extractAccountUid(makeJwt({{"outseta:accountUid", ""}})), QString(""));
    EXPECT_EQ(AuthService::extractAccountUid(makeJwt({{"outseta:accountUid", " a "}})), QStringLiteral(" a "));
    EXPECT_FALSE(AuthService::extractAccountUid(makeJwt({{"outseta:accountUid", nullptr}})).has_value());
    EXPECT_FALSE(AuthService::extractAccountUid(makeJwt({{"email", "x@y"}})).has_value());
    EXPECT_EQ(AuthService::extractAccountUid(makeJwt({{"outseta:accountUid", 42}})), QStringLiteral("42"));
    EXPECT_EQ(AuthService::extractEmail(makeJwt({{"email", "x@y.z"}})), QStringLiteral("x@y.z"));
}

TEST(AuthTokensTest, LifetimeLine) {
    EXPECT_EQ(AuthService::lifetimeLine(makeJwt({{"iat", 1000}, {"exp", 1000 + 5400}})),
              QStringLiteral("[Auth] token iat=1000 exp=6400 lifetime=1.50h"));
    EXPECT_EQ(AuthService::lifetimeLine(makeJwt({{"exp", 6400}})),
              QStringLiteral("[Auth] token lifetime unknown (iat=null exp=6400)"));
}

TEST(AuthTokensTest, EchoSafeCutsAndMasksTokens) {
    const QString jwt = makeJwt({{"email", "someone@example.com"}, {"exp", 1}});
    const QString echoed = AuthService::echoSafe(("bad: " + jwt + " and " + QString(40, 'A')).toUtf8());
    EXPECT_FALSE(echoed.contains(jwt));
    EXPECT_FALSE(echoed.contains(QString(40, 'A')));
    EXPECT_TRUE(echoed.startsWith(QStringLiteral("bad: [redacted]")));
    const QString longText = AuthService::echoSafe(QByteArray(2000, 'x').replace(10, 1, " "));
    EXPECT_LE(longText.size(), AuthService::kMaxEchoedBody + 1);
}

}  // namespace
