/*
 * Checks a wake lock that asks a screen saver service over D-Bus to inhibit, keeps the cookie it
 * gets back and hands it in again to release. The fake server records inhibitions and counts
 * calls, so the tests can see both the state held and the messages sent. Enabling or disabling
 * twice must not send a second request, and a failed enable must leave the lock off.
 */
#include "platform/wake/screen_saver_wake_lock.h"

#include "support/await_task.h"
#include "support/fake_screen_saver.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::platform::ScreenSaverWakeLock;
using corvane::platform::WakeLockError;
using corvane::testing::FakeScreenSaver;

namespace {

class ScreenSaverWakeLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString reason;
        if (!server.start(&reason)) GTEST_SKIP() << reason.toStdString();
    }

    FakeScreenSaver server;
};

TEST_F(ScreenSaverWakeLockTest, InhibitsOnceAndReleasesWithItsCookie) {
    ScreenSaverWakeLock lock(QDBusConnection::sessionBus(), server.serviceName());
    EXPECT_FALSE(corvane::testing::awaitTask(lock.enabled()));

    corvane::testing::awaitTask(lock.enable());
    EXPECT_TRUE(corvane::testing::awaitTask(lock.enabled()));
    ASSERT_EQ(server.inhibitions().size(), 1);
    EXPECT_EQ(server.inhibitions().first(), QStringLiteral("Corvane"));
    // The server keys its inhibitions by cookie, so this compares the value the lock stored with
    // the one that was given out.
    EXPECT_EQ(lock.cookie(), server.inhibitions().firstKey());

    corvane::testing::awaitTask(lock.enable());  // already held: no second inhibition
    EXPECT_EQ(server.inhibitCalls(), 1);

    corvane::testing::awaitTask(lock.disable());
    EXPECT_FALSE(corvane::testing::awaitTask(lock.enabled()));
    EXPECT_TRUE(server.inhibitions().isEmpty());
    corvane::testing::awaitTask(lock.disable());  // nothing held: nothing sent
    EXPECT_EQ(server.unInhibitCalls(), 1);
}

TEST_F(ScreenSaverWakeLockTest, ARefusalOrAMissingServiceFailsWithTheReason) {
    struct Row {
        const char* name;
        bool refuse;
        bool otherService;
    };
    const Row rows[] = {{"refused", true, false}, {"no such service", false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set anew for each row because the server is shared by them: in the second row it would
        // accept, so the failure there comes from the missing service name alone.
        server.refuse = row.refuse;
        const QString service =
            row.otherService ? server.serviceName() + QStringLiteral(".missing") : server.serviceName();
        ScreenSaverWakeLock lock(QDBusConnection::sessionBus(), service);
        // The lambda captures by reference and is a coroutine, so the named closure has to stay
        // alive until the task has been awaited. An empty string stands for a call that did not
        // throw.
        auto attempt = [&]() -> QCoro::Task<QString> {
            try {
                co_await lock.enable();
            } catch (const WakeLockError& e) {
                co_return QString::fromUtf8(e.what());
            }
            co_return QString();
        };
        const QString error = corvane::testing::awaitTask(attempt());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(corvane::testing::awaitTask(lock.enabled()));
    }
}

}  // namespace
