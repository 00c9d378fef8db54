#include "services/auth/token_store.h"

#include "platform/preferences/memory_preference_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::platform::MemoryCredentialStore;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::TokenStore;

namespace {

class TokenStoreTest : public ::testing::Test {
protected:
    MemoryCredentialStore creds;
    MemoryPreferenceStore prefs;
    TokenStore store{creds, prefs};
};

TEST_F(TokenStoreTest, EmptyAndAbsentReadAsNull) {
    EXPECT_FALSE(corvane::testing::awaitTask(store.jwt()).value().has_value());
    creds.put("jwt_v1", "");
    EXPECT_FALSE(corvane::testing::awaitTask(store.jwt()).value().has_value());
    EXPECT_FALSE(corvane::testing::awaitTask(store.exchangeSettled()).value());
}

TEST_F(TokenStoreTest, MovesATokenOutOfThePreferenceStoreOnce) {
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
    EXPECT_FALSE(corvane::testing::awaitTask(store.jwt()).ok());
    creds.setFailReads(false);
    corvane::testing::awaitTask(creds.remove("jwt_v1"));
    prefs.setFailReads(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.jwt()).ok());
    EXPECT_FALSE(corvane::testing::awaitTask(store.exchangeSettled()).ok());
}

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
    EXPECT_FALSE(corvane::testing::awaitTask(store.refreshToken()).value().has_value());
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSession("a3", std::nullopt)).ok());
    EXPECT_EQ(creds.value("jwt_v1"), QStringLiteral("a3"));
}

TEST_F(TokenStoreTest, ClearRemovesAllThreeWhereverKept) {
    creds.put("jwt_v1", "a");
    creds.put("refresh_v1", "r");
    ASSERT_TRUE(prefs.writeText("jwt_v1", "old"));
    ASSERT_TRUE(prefs.writeFlag("token_exchange_v1", true));
    ASSERT_TRUE(corvane::testing::awaitTask(store.clear()).ok());
    EXPECT_FALSE(creds.contains("jwt_v1"));
    EXPECT_FALSE(creds.contains("refresh_v1"));
    EXPECT_FALSE(prefs.contains("jwt_v1").value());
    EXPECT_FALSE(prefs.contains("token_exchange_v1").value());
    EXPECT_FALSE(corvane::testing::awaitTask(store.jwt()).value().has_value());
}

TEST_F(TokenStoreTest, WriteFailuresReachTheCaller) {
    creds.setFailWrites(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.setSession("a", QStringLiteral("r"))).ok());
    EXPECT_FALSE(corvane::testing::awaitTask(store.clear()).ok());
    EXPECT_FALSE(corvane::testing::awaitTask(store.dropRefreshToken()).ok());
}

}  // namespace
