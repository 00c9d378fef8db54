/*
 * Tests the texts that identify a device or a person: random GUIDs, the hash by which a device
 * recognises its own messages, and the label that names who sent something from where. The hash
 * from deviceSelfHash() is what isSelfEcho() compares. The names personFromEmail() makes out of an
 * address are also the ones attributionLabel() is expected to show when the account supplies no
 * better one. The functions are called directly and share no state, so the tests can run in any
 * order.
 */
#include "services/app/attribution.h"
#include "services/app/ids.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

using namespace corvane::services;
using corvane::models::AccountMe;
using corvane::models::Role;

namespace {

TEST(NewGuid, HasTheVersionFourFormOverManyDraws) {
    // The third group must open with the version digit 4 and the fourth with 8, 9, a or b;
    // upper-case hex is refused.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    QSet<QChar> variants;
    for (int i = 0; i < 2000; ++i) {
        const QString guid = newGuid();
        // Stops the test on a short text before at(19) reads from it.
        ASSERT_EQ(guid.size(), 36);
        ASSERT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
        // Index 19 is the first digit of the fourth group: 8 + 4 + 4 digits and three hyphens come
        // before it.
        variants.insert(guid.at(19));
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 2000);
    // Over 2000 draws each of the four variant digits is practically certain to turn up, so a
    // missing one means that its two free bits are not random.
    EXPECT_EQ(variants, (QSet<QChar>{u'8', u'9', u'a', u'b'}));
}

TEST(DeviceSelfHash, DigestsDeviceAccountAndTenantInThatOrder) {
    // SHA-256 of "dev.acc.corvane".
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash("dev.acc.corvane", QCryptographicHash::Sha256).toHex());
    // The account is the first argument but the device comes first in the digested text, which
    // makes the two easy to swap; the swapped call below has to give another digest.
    EXPECT_EQ(deviceSelfHash(QStringLiteral("acc"), QStringLiteral("dev"), QStringLiteral("corvane")), expected);
    EXPECT_EQ(expected.size(), 64);
    EXPECT_NE(deviceSelfHash(QStringLiteral("dev"), QStringLiteral("acc"), QStringLiteral("corvane")), expected);
    // A known digest pins the encoding: SHA-256 of "..".
    EXPECT_EQ(deviceSelfHash(QString(), QString(), QString()),
              QStringLiteral("5ec1f7e700f37c3d0b2981d04855fc34b94aaa15457b05ca571817442d228f81"));
}

TEST(IsSelfEcho, NeedsAHashAndAServerTextEqualInLowerCase) {
    const QString hash = deviceSelfHash(QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("t"));
    EXPECT_TRUE(isSelfEcho(hash, hash));
    // The first text may come in upper case and still match, so the comparison must not depend on
    // its case.
    EXPECT_TRUE(isSelfEcho(hash.toUpper(), hash));
    EXPECT_FALSE(isSelfEcho(QString(), hash));
    EXPECT_FALSE(isSelfEcho(hash, std::nullopt));
    // Two empty texts are equal, yet they are no echo: without a hash there is nothing to
    // recognise.
    EXPECT_FALSE(isSelfEcho(QString(), QString()));
    EXPECT_FALSE(isSelfEcho(QStringLiteral("other"), hash));
}

// Builds the signed-in account for the table below; the account id is fixed, as the rows vary the
// e-mail, name, role and owner e-mail.
AccountMe member(const QString& email, const std::optional<QString>& name, Role role = Role::member,
                 const std::optional<QString>& ownerEmail = std::nullopt) {
    return AccountMe(QStringLiteral("acc"), email, name, role, ownerEmail);
}

TEST(AttributionLabel, Cases) {
    struct Row {
        const char* what;
        QString email;
        QString label;
        std::optional<AccountMe> me;
        QString expected;
    };
    const Row rows[] = {
        {"name from e-mail", "front.desk_two@clinic.example", "Room 4", std::nullopt, "Room 4 · Front Desk Two"},
        {"empty label", "front.desk_two@clinic.example", "", std::nullopt, "Front Desk Two"},
        {"label trimmed", " a@x.example ", "  Room 4 ", std::nullopt, "Room 4 · A"},
        {"empty e-mail", "  ", " Room 4 ", std::nullopt, "Room 4"},
        {"owner e-mail in any case", "Boss@Clinic.example", "Room 4",
         member("me@clinic.example", QStringLiteral("Me"), Role::member, QStringLiteral("boss@clinic.example")),
         "Room 4"},
        {"owner, empty label", "BOSS@clinic.example", "",
         member("me@clinic.example", std::nullopt, Role::member, QStringLiteral("boss@clinic.example")), ""},
        {"owner login without owner e-mail", "Boss@clinic.example", "Desk",
         member("boss@clinic.example", QStringLiteral("Boss"), Role::owner), "Desk"},
        {"signed-in member's name", "lead@clinic.example", "Room 4",
         member("Lead@Clinic.example", QStringLiteral("Team Lead")), "Room 4 · Team Lead"},
        {"member without a name", "lead.one@clinic.example", "Room 4", member("lead.one@clinic.example", QString()),
         "Room 4 · Lead One"},
        {"another member", "nurse@clinic.example", "Room 4", member("lead@clinic.example", QStringLiteral("Team Lead")),
         "Room 4 · Nurse"},
        {"label equal to name ignoring case", "front.desk.two@x.example", "front desk two", std::nullopt,
         "front desk two"},
        {"nothing left of the e-mail", "...@x.example", "Room 4", std::nullopt, "Room 4"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(attributionLabel(row.email, row.label, row.me), row.expected) << row.what;
    }
}

TEST(PersonFromEmail, SplitsTheLocalPartAtRunsOfSeparators) {
    // The double hyphen counts as one break, so no empty word appears between "Anna" and "Maria".
    EXPECT_EQ(personFromEmail(QStringLiteral("anna--maria+x@host")), QStringLiteral("Anna Maria X"));
    EXPECT_EQ(personFromEmail(QStringLiteral("no-at-sign.here")), QStringLiteral("No At Sign Here"));
    EXPECT_EQ(personFromEmail(QStringLiteral("@lead.in")), QStringLiteral("@lead In"));  // split whole
    // The first @ ends the local part; cutting at the last would leave "x@y".
    EXPECT_EQ(personFromEmail(QStringLiteral("x@y@z")), QStringLiteral("X"));
    EXPECT_EQ(personFromEmail(QString()), QString());
}

}  // namespace
