/*
 * Builds tokens and checks which claims can be read from their payload. Most tests use makeJwt to
 * encode a list of claims; the ones about encoding put their own payload text between a fixed
 * header and signature through withPayload. JwtClaims::read reports no error for a bad token: it
 * gives an object without claims, whose accessors then return empty optionals. The clock is an
 * argument of isExpired, so no result depends on when the tests run.
 */
#include "models/core/jwt_claims.h"

#include "support/token_test_util.h"

#include <gtest/gtest.h>

#include <limits>

using corvane::models::JwtClaims;
using corvane::testing::makeJwt;

namespace {

// The payload arrives already encoded, so a test chooses its alphabet and padding and can pass
// text that is not base64 at all.
QString withPayload(const QByteArray& payloadB64) {
    return QStringLiteral("eyJhbGciOiJub25lIn0.%1.sig").arg(QString::fromLatin1(payloadB64));
}

std::optional<qint64> expOf(const QString& token) { return JwtClaims::read(token).expSeconds(); }

TEST(JwtClaimsTest, PartsOtherThanThreeHaveNoClaims) {
    const QString good = makeJwt({{"exp", 4102444800}});
    const QStringList parts = good.split('.');
    // In order: two parts, four parts, the empty string and a single part.
    for (const QString& token : {parts[0] + "." + parts[1], good + ".extra", QString(), QStringLiteral("abc")}) {
        const JwtClaims claims = JwtClaims::read(token);
        EXPECT_TRUE(claims.isEmpty()) << token.toStdString();
        EXPECT_FALSE(claims.expSeconds().has_value());
        // Even the latest possible clock leaves such a token unexpired, because a missing expiry
        // counts as "not expired".
        EXPECT_FALSE(claims.isExpired(std::numeric_limits<qint64>::max()));
    }
    EXPECT_EQ(expOf(good), 4102444800);
}

TEST(JwtClaimsTest, DecodesUrlAlphabetWithoutPaddingAndStandardAlphabet) {
    // "?" and ">" make the base64 hold "/" or "+" (standard) and "_" or "-" (url).
    const QByteArray json = R"({"email":"a?>?>b","n":1})";
    const QByteArray url = json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray std = json.toBase64();
    // Guards the test data: if the JSON held no character on which the two alphabets differ, both
    // reads below would pass without proving anything.
    ASSERT_TRUE(url.contains('_') || url.contains('-'));
    ASSERT_TRUE(std.contains('/') || std.contains('+'));
    EXPECT_EQ(JwtClaims::read(withPayload(url)).email(), QStringLiteral("a?>?>b"));
    EXPECT_EQ(JwtClaims::read(withPayload(std)).email(), QStringLiteral("a?>?>b"));
}

TEST(JwtClaimsTest, NonObjectsAndBrokenPayloadsGiveNoClaims) {
    const auto b64 = [](const QByteArray& raw) {
        return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // The first three are a JSON array, text that is no JSON and text that is no base64.
    for (const QByteArray& payload : {b64("[1,2]"), b64("not json"), QByteArray("***"),
                                      // Invalid UTF-8 inside a string value.
                                      b64("{\"email\":\"\xC3\x28\"}"), b64("{\"email\":\"\xFF\"}")}) {
        EXPECT_TRUE(JwtClaims::read(withPayload(payload)).isEmpty()) << payload.toStdString();
    }
}

TEST(JwtClaimsTest, ExpiryForms) {
    EXPECT_EQ(expOf(makeJwt({{"exp", "1700000000"}})), 1700000000);
    // The fraction is cut off, not rounded, so .9 does not add a second.
    EXPECT_EQ(expOf(makeJwt({{"exp", 1700000000.9}})), 1700000000);
    EXPECT_FALSE(expOf(makeJwt({{"exp", "soon"}})).has_value());
    EXPECT_FALSE(expOf(makeJwt({{"exp", true}})).has_value());
    EXPECT_FALSE(expOf(makeJwt({{"exp", nullptr}})).has_value());
}

TEST(JwtClaimsTest, ExpiredThirtySecondsEarlyAndNeverWrappingRound) {
    const qint64 now = 1'800'000'000;
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    struct Case {
        nlohmann::ordered_json exp;
        bool expired;
    };
    // A token expires 30 seconds before its exp: with 30 left it is expired, with 31 it is not.
    // For the smallest values, exp - 30 would fall below the qint64 range and wrap to a huge
    // future time, so lowest and lowest + 29 must still read as expired.
    const Case cases[] = {
        {now + 30, true}, {now + 31, false},   {now - 100, true},
        {lowest, true},   {lowest + 29, true}, {"-9223372036854775808", true},
        {highest, false}, {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JwtClaims::read(makeJwt({{"exp", c.exp}})).isExpired(now), c.expired) << c.exp.dump();
    }
    EXPECT_FALSE(JwtClaims::read(makeJwt({{"sub", "x"}})).isExpired(now));
}

TEST(JwtClaimsTest, AccountEmailAndFlagClaims) {
    const auto uid = [](const nlohmann::ordered_json& value) {
        return JwtClaims::read(makeJwt({{"outseta:accountUid", value}})).accountUid();
    };
    EXPECT_EQ(uid("acc-1"), QStringLiteral("acc-1"));
    // An empty uid is present and differs from null, which gives no value.
    EXPECT_EQ(uid(""), QString(""));
    EXPECT_EQ(uid(" a "), QStringLiteral(" a "));
    EXPECT_FALSE(uid(nullptr).has_value());
    EXPECT_EQ(uid(42), QStringLiteral("42"));
    EXPECT_FALSE(JwtClaims::read(makeJwt({{"email", "x@y"}})).accountUid().has_value());
    EXPECT_EQ(JwtClaims::read(makeJwt({{"email", "x@y.z"}})).email(), QStringLiteral("x@y.z"));
    EXPECT_TRUE(JwtClaims::read(makeJwt({{"corv:legacy", true}})).isTrue("corv:legacy"));
    // Only the JSON boolean counts; the text "true" does not.
    EXPECT_FALSE(JwtClaims::read(makeJwt({{"corv:legacy", "true"}})).isTrue("corv:legacy"));
}

TEST(JwtClaimsTest, LifetimeLine) {
    // 5400 seconds divided by 3600 give the 1.50 hours.
    EXPECT_EQ(JwtClaims::read(makeJwt({{"iat", 1000}, {"exp", 1000 + 5400}})).lifetimeLine(),
              QStringLiteral("[Auth] token iat=1000 exp=6400 lifetime=1.50h"));
    EXPECT_EQ(JwtClaims::read(makeJwt({{"exp", 6400}})).lifetimeLine(),
              QStringLiteral("[Auth] token lifetime unknown (iat=null exp=6400)"));
}

}  // namespace
