/*
 * Checks how TokenStore keeps a session in two places: the access and refresh tokens in the
 * credential store, the flag for a settled exchange in the preferences. A read tries the
 * credential store first and then the preferences, moving a token it finds there across. Calls
 * answer with a result whose ok() tells a failure from a token that is merely absent. The later
 * tests take the preferences away before or during a call and expect it to stop with a fixed
 * reason.
 */
#include "services/auth/token_store.h"

#include "platform/preferences/memory_preference_store.h"
#include "support/await_task.h"
#include "support/held_credential_store.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <functional>
#include <memory>

using corvane::platform::MemoryCredentialStore;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::TokenStore;

namespace {

class TokenStoreTest : public ::testing::Test {
protected:
    MemoryCredentialStore creds;
    MemoryPreferenceStore prefs;
    // Built from the two stores above and therefore declared after them.
    TokenStore store{creds, prefs};
};

// value() opens the result of the read and has_value() asks whether there is a token. An empty
// string in the store counts as no token, so callers need only one check.
TEST_F(TokenStoreTest, EmptyAndAbsentReadAsNull) {
    EXPECT_FALSE(corvane::testing::awaitTask(store.jwt()).value().has_value());
    creds.put("jwt_v1", "");
    EXPECT_FALSE(corvane::testing::awaitTask(store.jwt()).value().has_value());
    EXPECT_FALSE(corvane::testing::awaitTask(store.exchangeSettled()).value());
}

TEST_F(TokenStoreTest, MovesATokenOutOfThePreferenceStoreOnce) {
    // Both stores use the same item names, so a token keeps its name when it moves.
    ASSERT_TRUE(prefs.writeText("jwt_v1", "legacy-jwt"));
    ASSERT_TRUE(prefs.writeText("refresh_v1", "legacy-refresh"));
    const auto jwt = corvane::testing::awaitTask(store.jwt());
    ASSERT_TRUE(jwt.ok());
    EXPECT_EQ(jwt.value(), QStringLiteral("legacy-jwt"));
    EXPECT_EQ(creds.value("jwt_v1"), QStringLiteral("legacy-jwt"));
    EXPECT_FALSE(prefs.contains("jwt_v1").value());
    EXPECT_EQ(corvane::testing::awaitTask(store.refreshToken()).value(), QStringLiteral("legacy-refresh"));
    EXPECT_FALSE(prefs.contains("refresh_v1").value());
    // Second read comes from the credential storage.
    EXPECT_EQ(corvane::testing::awaitTask(store.jwt()).value(), QStringLiteral("legacy-jwt"));
}

// The copy in the preferences is removed only once the credential store has taken the token. If
// that write fails, the read still answers the token and leaves it in place, and the next read
// tries the move again.
TEST_F(TokenStoreTest, FailedMoveKeepsTheOnlyCopy) {
    ASSERT_TRUE(prefs.writeText("jwt_v1", "legacy-jwt"));
    creds.setFailWrites(true);
    EXPECT_EQ(corvane::testing::awaitTask(store.jwt()).value(), QStringLiteral("legacy-jwt"));
    EXPECT_EQ(prefs.readText("jwt_v1").value(), QStringLiteral("legacy-jwt"));
    creds.setFailWrites(false);
    EXPECT_EQ(corvane::testing::awaitTask(store.jwt()).value(), QStringLiteral("legacy-jwt"));
    EXPECT_FALSE(prefs.contains("jwt_v1").value());
}

TEST_F(TokenStoreTest, UnreadableStoresReachTheCaller) {
    creds.put("jwt_v1", "t");
    creds.setFailReads(true);
    // A failing credential store is reported at once; going on to the empty preferences would pass
    // it off as being signed out.
    EXPECT_FALSE(corvane::testing::awaitTask(store.jwt()).ok());
    creds.setFailReads(false);
    // With the item gone, the credential store answers "absent" and the read goes on to the
    // preferences, so this time it is their failure that must come through.
    corvane::testing::awaitTask(creds.remove("jwt_v1"));
    prefs.setFailReads(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.jwt()).ok());
    EXPECT_FALSE(corvane::testing::awaitTask(store.exchangeSettled()).ok());
}

// The settled flag belongs to the session it was set for. A new session clears it, as its token
// may need an exchange of its own.
TEST_F(TokenStoreTest, SetSessionWritesPairAndClearsSettledFlag) {
    ASSERT_TRUE(corvane::testing::awaitTask(store.markExchangeSettled()).ok());
    EXPECT_TRUE(corvane::testing::awaitTask(store.exchangeSettled()).value());
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSession("a1", QStringLiteral("r1"))).ok());
    EXPECT_EQ(creds.value("jwt_v1"), QStringLiteral("a1"));
    EXPECT_EQ(creds.value("refresh_v1"), QStringLiteral("r1"));
    EXPECT_FALSE(corvane::testing::awaitTask(store.exchangeSettled()).value());

    // An empty refresh token removes the old one, also a stale copy in the preferences.
    ASSERT_TRUE(prefs.writeText("refresh_v1", "stale"));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSession("a2", QString())).ok());
    EXPECT_FALSE(creds.contains("refresh_v1"));
    // Had the stale copy stayed in the preferences, this read would move it back into the
    // credential store and revive a token of an older session.
    EXPECT_FALSE(corvane::testing::awaitTask(store.refreshToken()).value().has_value());
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSession("a3", std::nullopt)).ok());
    EXPECT_EQ(creds.value("jwt_v1"), QStringLiteral("a3"));
}

TEST_F(TokenStoreTest, ClearRemovesAllThreeWhereverKept) {
    creds.put("jwt_v1", "a");
    creds.put("refresh_v1", "r");
    // The access token lies in both stores. If clear() removed only the one in the credential
    // store, the last read of this test would find "old" and move it across again.
    ASSERT_TRUE(prefs.writeText("jwt_v1", "old"));
    ASSERT_TRUE(prefs.writeFlag("token_exchange_v1", true));
    ASSERT_TRUE(corvane::testing::awaitTask(store.clear()).ok());
    EXPECT_FALSE(creds.contains("jwt_v1"));
    EXPECT_FALSE(creds.contains("refresh_v1"));
    EXPECT_FALSE(prefs.contains("jwt_v1").value());
    EXPECT_FALSE(prefs.contains("token_exchange_v1").value());
    EXPECT_FALSE(corvane::testing::awaitTask(store.jwt()).value().has_value());
}

// Removing counts as writing here: clear() and dropRefreshToken() have to report the failure too,
// or a caller would believe the tokens gone while they are still stored.
TEST_F(TokenStoreTest, WriteFailuresReachTheCaller) {
    creds.setFailWrites(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.setSession("a", QStringLiteral("r"))).ok());
    EXPECT_FALSE(corvane::testing::awaitTask(store.clear()).ok());
    EXPECT_FALSE(corvane::testing::awaitTask(store.dropRefreshToken()).ok());
}

// The preferences taken (a quit) while a keyring call is out: the operation fails with
// that reason, touches them no more (the sanitizers of the test build catch a read of the
// freed store) and the keyring keeps what it was given.
struct GoneCase {
    // Also becomes the end of the test's name, so it must be unique and made of characters that
    // GoogleTest allows there.
    const char* name;
    // Together with heldItem this names the keyring call at which the operation is stopped until
    // letGo().
    corvane::testing::HeldCredentialStore::Op held;
    const char* heldItem;
    // The returned task goes on using the store it was given, so the store has to live until the
    // task has been awaited.
    std::function<QCoro::Task<corvane::services::TokenStatus>(TokenStore&)> run;
    // The keyring's items at the end.
    QStringList kept;
};

// Reduces a token read to its status, so that reads fit the same run signature as setSession() and
// clear(). The token itself is dropped.
QCoro::Task<corvane::services::TokenStatus> statusOf(
    QCoro::Task<corvane::services::TokenResult<std::optional<QString>>> read) {
    const auto token = co_await std::move(read);
    if (!token) co_return token.error();
    co_return corvane::services::TokenStatus();
}

class TokenStorePreferencesGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(TokenStorePreferencesGone, TheOperationFailsWithItsReason) {
    const GoneCase& c = GetParam();
    corvane::testing::HeldCredentialStore creds;
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    // The access token is only in the preferences. A read therefore misses in the keyring and
    // needs the preferences next, and a move has something to write.
    creds.put("refresh_v1", "refresh");
    ASSERT_TRUE(prefs->writeText("jwt_v1", "legacy-jwt"));
    creds.holdAt(c.held, QString::fromLatin1(c.heldItem));
    TokenStore store(creds, *prefs);
    QCoro::Task<corvane::services::TokenStatus> task = c.run(store);
    // The preferences may go only when the keyring call is really being held; any earlier and this
    // would test a store whose preferences were gone from the start.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return creds.holding(); }));
    // This has to come before letGo(), so that the operation wakes up to find the preferences
    // already gone.
    prefs.reset();
    creds.letGo();

    const corvane::services::TokenStatus status = corvane::testing::awaitTask(std::move(task));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, QStringLiteral("PreferenceStoreGone: the preferences went while it waited"));
    // Both items are compared whether they are expected or not, so one written by mistake shows up
    // as well as one lost.
    for (const char* item : {"jwt_v1", "refresh_v1"})
        EXPECT_EQ(creds.contains(item), c.kept.contains(QString::fromLatin1(item))) << item;
}

// A store made before a wait (as the sign-out makes it) and used after the preferences
// went: nothing is touched, the keyring included, which goes after them.
TEST(TokenStoreMadeBeforeAQuit, UsedAfterItTouchesNothing) {
    MemoryCredentialStore creds;
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    creds.put("jwt_v1", "jwt");
    creds.put("refresh_v1", "refresh");
    TokenStore store(creds, *prefs);
    prefs.reset();
    // All three operations have run by the time the first status is checked, and each must fail
    // for the same reason.
    for (const auto& status :
         {corvane::testing::awaitTask(store.clear()), corvane::testing::awaitTask(statusOf(store.jwt())),
          corvane::testing::awaitTask(store.setSession(QStringLiteral("next"), std::nullopt))}) {
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().message, QStringLiteral("PreferenceStoreGone: the preferences went while it waited"));
    }
    // The contents alone would not reveal a read, so the calls are counted as well.
    EXPECT_EQ(creds.readCount(), 0);
    EXPECT_EQ(creds.writeCount(), 0);
    EXPECT_EQ(creds.value("jwt_v1"), QStringLiteral("jwt"));
    EXPECT_TRUE(creds.contains("refresh_v1"));
}

// What is kept shows how far each operation got. The read stops before the move, so the keyring
// never receives jwt_v1. The clear stops after its first removal, so refresh_v1 survives.
INSTANTIATE_TEST_SUITE_P(DuringAKeyringCall, TokenStorePreferencesGone,
                         ::testing::Values(GoneCase{"read",
                                                    corvane::testing::HeldCredentialStore::Op::read,
                                                    "jwt_v1",
                                                    [](TokenStore& s) { return statusOf(s.jwt()); },
                                                    {"refresh_v1"}},
                                           // The token moved out of the preferences is in the keyring: nothing is lost.
                                           GoneCase{"move",
                                                    corvane::testing::HeldCredentialStore::Op::write,
                                                    "jwt_v1",
                                                    [](TokenStore& s) { return statusOf(s.jwt()); },
                                                    {"jwt_v1", "refresh_v1"}},
                                           GoneCase{"newSession",
                                                    corvane::testing::HeldCredentialStore::Op::write,
                                                    "jwt_v1",
                                                    [](TokenStore& s) {
                                                        // The access token is written by the held call and
                                                        // stays. refresh_v1 was there from the start, so its
                                                        // presence does not tell whether "next" was stored.
                                                        return s.setSession(QStringLiteral("jwt"),
                                                                            QStringLiteral("next"));
                                                    },
                                                    {"jwt_v1", "refresh_v1"}},
                                           GoneCase{"clear",
                                                    corvane::testing::HeldCredentialStore::Op::remove,
                                                    "jwt_v1",
                                                    [](TokenStore& s) { return s.clear(); },
                                                    {"refresh_v1"}}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
