// The identity the device connects with and the account it groups under.

#include "services/hub/hub_identity.h"

#include "platform/connect_failure.h"

#include <gtest/gtest.h>

namespace corvane::services {
namespace {

TEST(HubIdentityTest, IdentityJsonKeysInOrderInStandardBase64) {
    // The device id makes the encoding hard on purpose: "~?>" falls on a three-byte boundary of
    // the JSON and becomes "fj8+", so the base64 text holds a plus sign.
    HubIdentity identity{QStringLiteral("a@b.test"), QStringLiteral("acc"), QStringLiteral("Dev~?>"),
                         QStringLiteral("c0ffee00-0000-4000-8000-000000000000")};
    const QByteArray json = QByteArray::fromBase64(identity.encoded().toLatin1());
    EXPECT_EQ(json, R"({"Email":"a@b.test","Account":"acc","DeviceId":"Dev~?>","TenantId":"corvane","AppType":0,)"
                    R"("ConnectionId":"c0ffee00-0000-4000-8000-000000000000","IsAccountId":true})");
    // Standard alphabet, padded.
    EXPECT_EQ(identity.encoded(), QString::fromLatin1(json.toBase64()));

    const QUrl address = hubAddressWithIdentity(QUrl(QStringLiteral("https://api.example/messagehub")), identity);
    const QString query = address.query(QUrl::FullyEncoded);
    // mid(9) below skips the nine characters of "identity=" and leaves the value alone.
    EXPECT_TRUE(query.startsWith(u"identity="));
    // Plus, slash and the padding sign must all be percent-encoded, since a bare plus in a query
    // is often read as a space.
    EXPECT_FALSE(query.mid(9).contains(u'+'));
    EXPECT_FALSE(query.mid(9).contains(u'/'));
    EXPECT_FALSE(query.mid(9).contains(u'='));
    // Decoding the escapes once must give back the exact base64 text.
    EXPECT_EQ(QByteArray::fromPercentEncoding(query.mid(9).toLatin1()), identity.encoded().toLatin1());
}

TEST(HubIdentityTest, GroupingAccountIsTheClaimElseTheFallback) {
    EXPECT_EQ(resolveGroupingAccount(QStringLiteral("claim"), QStringLiteral("fb")), "claim");
    // An empty claim counts as missing, just like an absent one. Without a usable fallback both
    // are refused.
    EXPECT_EQ(resolveGroupingAccount(QString(), QStringLiteral("fb")), "fb");
    EXPECT_EQ(resolveGroupingAccount(std::nullopt, QStringLiteral("fb")), "fb");
    EXPECT_THROW(resolveGroupingAccount(std::nullopt, QString()), platform::MissingAccountConnectException);
    EXPECT_THROW(resolveGroupingAccount(QString(), QString()), platform::MissingAccountConnectException);
}

}  // namespace
}  // namespace corvane::services
