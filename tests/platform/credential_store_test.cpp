/*
 * Drives the in-memory credential store through its awaitable read, write and remove, running each
 * task to its result with awaitTask. One test takes a key through absent, stored and unreadable;
 * the other switches write failures on and off around a stored value, using put, value and
 * contains to set up and inspect the state without a task.
 */
#include "platform/credential_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::platform::CredentialRead;
using corvane::platform::MemoryCredentialStore;

TEST(MemoryCredentialStoreTest, TellsValueFromAbsentFromUnreadable) {
    MemoryCredentialStore store;
    auto absent = corvane::testing::awaitTask(store.read(QStringLiteral("jwt_v1")));
    EXPECT_EQ(absent.status, CredentialRead::Status::absent);
    // An absent key is an ordinary answer, so ok() does not tell it from a stored value; status
    // does.
    EXPECT_TRUE(absent.ok());

    ASSERT_TRUE(corvane::testing::awaitTask(store.write(QStringLiteral("jwt_v1"), QStringLiteral("abc"))));
    auto found = corvane::testing::awaitTask(store.read(QStringLiteral("jwt_v1")));
    EXPECT_EQ(found.status, CredentialRead::Status::value);
    EXPECT_EQ(found.value, QStringLiteral("abc"));

    store.setFailReads(true);
    auto failed = corvane::testing::awaitTask(store.read(QStringLiteral("jwt_v1")));
    EXPECT_EQ(failed.status, CredentialRead::Status::unreadable);
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.errorKind.isEmpty());
    EXPECT_TRUE(failed.value.isEmpty());
}

TEST(MemoryCredentialStoreTest, FailedWriteAndRemoveKeepWhatIsStored) {
    MemoryCredentialStore store;
    store.put(QStringLiteral("refresh_v1"), QStringLiteral("r1"));
    store.setFailWrites(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.write(QStringLiteral("refresh_v1"), QStringLiteral("r2"))));
    // setFailWrites makes remove fail as well as write, and r1 must survive both.
    EXPECT_FALSE(corvane::testing::awaitTask(store.remove(QStringLiteral("refresh_v1"))));
    EXPECT_EQ(store.value(QStringLiteral("refresh_v1")), QStringLiteral("r1"));

    store.setFailWrites(false);
    EXPECT_TRUE(corvane::testing::awaitTask(store.remove(QStringLiteral("refresh_v1"))));
    EXPECT_FALSE(store.contains(QStringLiteral("refresh_v1")));
    // Removing what is not there succeeds.
    EXPECT_TRUE(corvane::testing::awaitTask(store.remove(QStringLiteral("refresh_v1"))));
}
