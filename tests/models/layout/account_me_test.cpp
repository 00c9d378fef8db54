/*
 * Checks who a login is on an account and what that role may do. AccountMe can be built from an
 * account reply, from login fields or from its stored text; each route gives nothing when the
 * account id is missing, and the first two lower-case the email. Roles arrive as loose text and
 * fall back to Role::unknown, which holds the same capabilities as an admin. The stored text must
 * decode to an equal object.
 */
#include "models/layout/account_me.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

// The result is dereferenced without a check, so the text has to be valid JSON; malformed input is
// tested through AccountMe::decode instead.
Json parse(const char* text) { return *parseJson(std::string_view(text)); }

}  // namespace

TEST(RoleTest, CanForEveryRole) {
    // The order matters: the loop below treats the first five entries as the ones a member holds.
    // A new capability must be added by hand, after those five unless members get it too, and the
    // count of 17 raised in both places.
    const Capability all[] = {Capability::sendPage,
                              Capability::acknowledgePage,
                              Capability::chooseListeningChannels,
                              Capability::chooseSendChannel,
                              Capability::deviceLocalPrefs,
                              Capability::accountSettings,
                              Capability::editBoard,
                              Capability::editEmergencyLayout,
                              Capability::manageChannels,
                              Capability::editChannelPreferences,
                              Capability::editRooms,
                              Capability::editQuickReplies,
                              Capability::applyStarter,
                              Capability::designFloor,
                              Capability::resetNumbers,
                              Capability::manageTeam,
                              Capability::billing};
    ASSERT_EQ(std::size(all), 17u);
    for (int i = 0; i < 17; ++i) {
        const Capability c = all[i];
        const bool memberHolds = i < 5;
        EXPECT_TRUE(can(Role::owner, c)) << i;
        EXPECT_EQ(can(Role::admin, c), c != Capability::billing) << i;
        EXPECT_EQ(can(Role::unknown, c), c != Capability::billing) << i;
        EXPECT_EQ(can(Role::member, c), memberHolds) << i;
    }
}

// Role words are trimmed and compared without case, but must match as a whole, so "admins" is
// unknown. JSON values that are not strings, a null pointer and an empty optional also give
// unknown, which has neither a wire word nor a label.
TEST(RoleTest, ParseRoleAndLabels) {
    struct Case {
        const char* json;
        Role role;
    } cases[] = {{R"("admin")", Role::admin},   {R"(" ADMIN ")", Role::admin},  {R"("Owner")", Role::owner},
                 {R"("member")", Role::member}, {R"("admins")", Role::unknown}, {"3", Role::unknown},
                 {"null", Role::unknown},       {"true", Role::unknown}};
    for (const auto& c : cases) {
        const Json value = parse(c.json);
        EXPECT_EQ(parseRole(&value), c.role) << c.json;
    }
    EXPECT_EQ(parseRole(static_cast<const Json*>(nullptr)), Role::unknown);
    EXPECT_EQ(parseRole(std::optional<QString>()), Role::unknown);
    EXPECT_EQ(RoleLabel::wire(Role::admin), "admin");
    EXPECT_FALSE(RoleLabel::wire(Role::unknown));
    EXPECT_EQ(RoleLabel::display(Role::member), "Member");
    EXPECT_FALSE(RoleLabel::display(Role::unknown));
}

TEST(AccountMeTest, FromAccountJson) {
    // The two emails are treated differently: the login's own is only lower-cased and keeps its
    // leading space, while the owner's is trimmed as well. A blank name counts as no name.
    const auto me = AccountMe::fromAccountJson(parse(R"({"accountUid": "acc-1",
        "me": {"email": " Ann@Example.COM", "name": "  ", "role": "Admin"},
        "owner": {"email": " Boss@Example.com ", "name": " Boss "}})"),
                                               "fallback");
    ASSERT_TRUE(me);
    EXPECT_EQ(me->accountUid(), "acc-1");
    EXPECT_EQ(me->email(), " ann@example.com");
    EXPECT_FALSE(me->name());
    EXPECT_EQ(me->role(), Role::admin);
    EXPECT_EQ(me->ownerEmail(), "boss@example.com");
    EXPECT_EQ(me->ownerName(), "Boss");
}

TEST(AccountMeTest, FromAccountJsonEdges) {
    // Without a "me" object there is no result at all, whereas an empty one is enough and gives an
    // empty email and an unknown role.
    EXPECT_FALSE(AccountMe::fromAccountJson(parse(R"({"accountUid": "a"})"), "f"));
    EXPECT_FALSE(AccountMe::fromAccountJson(parse(R"({"accountUid": "a", "me": "x"})"), "f"));
    EXPECT_FALSE(AccountMe::fromAccountJson(parse(R"([1, 2])"), "f"));
    const auto fallback = AccountMe::fromAccountJson(parse(R"({"me": {}})"), "f");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->accountUid(), "f");
    EXPECT_EQ(fallback->email(), "");
    EXPECT_EQ(fallback->role(), Role::unknown);
    // A null accountUid counts as missing, so the fallback id is used; if that is empty too,
    // nothing is returned.
    EXPECT_EQ(AccountMe::fromAccountJson(parse(R"({"accountUid": null, "me": {}})"), "f")->accountUid(), "f");
    EXPECT_FALSE(AccountMe::fromAccountJson(parse(R"({"me": {}})"), ""));
    // An owner that is not an object costs only the owner fields, not the whole record.
    const auto textOwner = AccountMe::fromAccountJson(parse(R"({"accountUid": "a", "me": {}, "owner": "x"})"), "");
    EXPECT_FALSE(textOwner->ownerEmail());
    EXPECT_FALSE(textOwner->ownerName());
}

TEST(AccountMeTest, FromLogin) {
    EXPECT_FALSE(AccountMe::fromLogin(std::nullopt, "a@b", "owner"));
    EXPECT_FALSE(AccountMe::fromLogin(QString(), "a@b", "owner"));
    const auto me = AccountMe::fromLogin(QStringLiteral("acc"), "A@B.com", std::nullopt);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->email(), "a@b.com");
    EXPECT_EQ(me->role(), Role::unknown);
}

TEST(AccountMeTest, StoredFormRoundTrip) {
    const AccountMe unknown("acc", "a@b.com", std::nullopt, Role::unknown);
    // An unknown role is written as null, while a missing name or owner is left out. The text is
    // compared whole, so the key order is fixed too.
    EXPECT_EQ(unknown.encode(), R"({"accountUid":"acc","email":"a@b.com","role":null})");
    EXPECT_EQ(*AccountMe::decode(unknown.encode()), unknown);

    // The constructor and encode leave the email's case alone; lower-casing belongs to the
    // fromAccountJson and fromLogin routes.
    const AccountMe full("acc", "A@b.com", "Ann", Role::owner, "boss@b.com", "Boss");
    EXPECT_EQ(
        toUtf8(full.encode()),
        R"({"accountUid":"acc","email":"A@b.com","name":"Ann","role":"owner","ownerEmail":"boss@b.com","ownerName":"Boss"})");
    EXPECT_EQ(*AccountMe::decode(full.encode()), full);

    // The object with only an email is valid JSON but has no accountUid, so it is refused like the
    // broken texts.
    for (const char* bad : {"", "not json", "[1]", "\"text\"", R"({"email": "x"})", "{"}) {
        EXPECT_FALSE(AccountMe::decode(QString::fromLatin1(bad))) << bad;
    }
    EXPECT_FALSE(AccountMe::decode(std::nullopt));
}

// The role must be owner in every case. If an owner email is known, the login's email must also
// equal it, ignoring case; if none is known, the role alone is enough.
TEST(AccountMeTest, OwnerLoginAndText) {
    EXPECT_TRUE(AccountMe("a", "boss@b.com", std::nullopt, Role::owner).isOwnerLogin());
    EXPECT_TRUE(AccountMe("a", "Boss@B.com", std::nullopt, Role::owner, "boss@b.com").isOwnerLogin());
    EXPECT_FALSE(AccountMe("a", "ann@b.com", std::nullopt, Role::owner, "boss@b.com").isOwnerLogin());
    EXPECT_FALSE(AccountMe("a", "boss@b.com", std::nullopt, Role::admin).isOwnerLogin());
    EXPECT_EQ(AccountMe("acc", "a@b.com", std::nullopt, Role::unknown).toString(),
              "AccountMe(a@b.com on acc as unknown)");
    EXPECT_EQ(AccountMe("acc", "a@b.com", std::nullopt, Role::member, "o@b.com").toString(),
              "AccountMe(a@b.com on acc as member, owner o@b.com)");
}

TEST(AccountChoiceTest, WithName) {
    const AccountChoice choice("u1", Role::member, "active");
    // Passing no name keeps the choice as it was, rather than clearing a name.
    EXPECT_TRUE(choice.withName(std::nullopt).isSameAs(choice));
    EXPECT_EQ(choice.withName(QStringLiteral("Clinic")).name(), "Clinic");
}
