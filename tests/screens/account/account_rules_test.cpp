// The account screen's local-network rows and identity line.

#include "screens/account/account_rules.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::screens;

TEST(AccountRules, LocalNetworkRowsAndTheForcedOffRule) {
    // The first four fields go into LanRowsInputs and the other six are what lanRowsView must
    // return. The rows are filled by position, so a new field has to keep this order in each row.
    struct Case {
        bool device;
        // Has three states: no value means the account never stored a choice, which counts as on,
        // while a stored false forces the device row off.
        std::optional<bool> account;
        bool unreadable;
        bool saving;
        bool deviceChecked;
        bool deviceEnabled;
        bool forcedLine;
        bool accountChecked;
        bool accountEnabled;
        bool notLoaded;
    };
    const Case cases[] = {
        // Never written: the account row is checked and the device row follows this device.
        {true, std::nullopt, false, false, true, true, false, true, true, false},
        {false, std::nullopt, false, false, false, true, false, true, true, false},
        {false, true, false, false, false, true, false, true, true, false},
        // Off for the account: the device row is off and locked, whatever this device stored.
        {true, false, false, false, false, false, true, false, true, false},
        {false, false, false, false, false, false, true, false, true, false},
        // A save in flight locks the account row only.
        {true, true, false, true, true, true, false, true, false, false},
        // Unreadable settings are not shown as defaults; the device row stays usable.
        {true, std::nullopt, true, false, true, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        LanRowsInputs in;
        // Has to be cleared by hand, because default inputs give hidden rows, as the last check of
        // this test shows.
        in.loading = false;
        in.device = c.device;
        in.account = c.account;
        in.accountUnreadable = c.unreadable;
        in.savingAccount = c.saving;
        const LanRowsView v = lanRowsView(in);
        SCOPED_TRACE(::testing::Message()
                     << c.device << " " << (c.account ? int(*c.account) : -1) << " " << c.unreadable);
        EXPECT_TRUE(v.visible);
        EXPECT_EQ(v.deviceChecked, c.deviceChecked);
        EXPECT_EQ(v.deviceEnabled, c.deviceEnabled);
        // Only this exact sentence counts as the forced line, so the rows expecting false accept
        // any other text there.
        EXPECT_EQ(v.deviceLine == QStringLiteral("Turned off for the whole account, so this device cannot use it."),
                  c.forcedLine);
        EXPECT_EQ(v.accountChecked, c.accountChecked);
        EXPECT_EQ(v.accountEnabled, c.accountEnabled);
        EXPECT_EQ(v.accountNotLoaded, c.notLoaded);
    }
    EXPECT_FALSE(lanRowsView(LanRowsInputs{}).visible);
}

TEST(AccountRules, IdentityLine) {
    const QString email = QStringLiteral("sam@office.test");
    const models::AccountMe member(QStringLiteral("acc"), email, QStringLiteral("Sam"), models::Role::member);
    const models::AccountMe unnamedOwner(QStringLiteral("acc"), email, std::nullopt, models::Role::owner);
    const models::AccountMe unknown(QStringLiteral("acc"), email, QStringLiteral("Kim"), models::Role::unknown);

    IdentityView v = identityView(email, member);
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.name, QStringLiteral("Sam"));
    EXPECT_EQ(v.tag, QStringLiteral("Member"));
    EXPECT_EQ(v.email, email);
    EXPECT_TRUE(v.memberLine);

    // Without a name the address moves up into the name's place and the email line goes empty, so
    // the address is not shown twice.
    v = identityView(email, unnamedOwner);
    EXPECT_EQ(v.name, email);
    EXPECT_EQ(v.tag, QStringLiteral("Owner"));
    EXPECT_TRUE(v.email.isEmpty());

    // With no account at hand the address alone is shown, without a tag and without the member
    // line.
    v = identityView(email, std::nullopt);
    EXPECT_EQ(v.name, email);
    EXPECT_TRUE(v.tag.isEmpty());
    EXPECT_FALSE(v.memberLine);

    // A role the app does not know gets no tag rather than a guessed one.
    EXPECT_TRUE(identityView(email, unknown).tag.isEmpty());
    EXPECT_FALSE(identityView(std::nullopt, member).visible);
    // The member line follows the role alone: it stays set even when the missing address hides the
    // identity block.
    EXPECT_TRUE(identityView(std::nullopt, member).memberLine);

    // The apostrophe in the expected text is the typographic one; a plain one would fail the
    // comparison.
    EXPECT_EQ(signOutText(email), QStringLiteral("Signs sam@office.test out of this device. You’ll need to sign in "
                                                 "again to receive signals."));
}
