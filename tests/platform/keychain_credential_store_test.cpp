// Runs the real Secret Service path. The keyring daemon owns a fixed bus name, and the
// test processes that run side by side share one session bus, so the test runs in a child
// of this program on a bus of its own. There it starts its own gnome-keyring-daemon with a
// throw-away keyring directory; without a bus or a daemon it skips.
#include "platform/credential_store.h"
#include "support/await_task.h"
#include "support/private_session_bus.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

using corvane::platform::CredentialRead;
using corvane::platform::KeychainCredentialStore;

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
// Set in the child that runs the store's test on its own bus.
constexpr const char* kKeychainOwnBusEnv = "CORVANE_KEYCHAIN_ON_OWN_BUS";

bool secretsOnBus() {
    auto bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kSecrets).value();
}

class KeychainCredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet(kKeychainOwnBusEnv)) GTEST_SKIP() << "runs in a child on a bus of its own";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
        if (secretsOnBus()) return;
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        // Watched before the start, so a registration cannot slip past.
        QDBusServiceWatcher watcher(kSecrets, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForRegistration);
        if (daemon.isEmpty() || !_dir.isValid()) GTEST_SKIP() << "no gnome-keyring-daemon";
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), _dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _dir.path());
        _daemon.setProcessEnvironment(env);
        _daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _daemon.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                               QStringLiteral("--components=secrets")});
        if (!_daemon.waitForStarted(corvane::testing::kSpyWaitMs)) GTEST_SKIP() << "gnome-keyring-daemon did not start";
        // The unlock password of the throw-away keyring comes on stdin.
        _daemon.write("corvane-test");
        _daemon.closeWriteChannel();
        // Woken by the registration or by the daemon's end; the bound only guards a daemon that hangs.
        QEventLoop wait;
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &wait, &QEventLoop::quit);
        QObject::connect(&_daemon, &QProcess::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(corvane::testing::kSpyWaitMs, &wait, &QEventLoop::quit);
        if (!secretsOnBus() && _daemon.state() == QProcess::Running) wait.exec();
        if (!secretsOnBus()) GTEST_SKIP() << "no Secret Service answered";
    }

    void TearDown() override {
        if (_daemon.state() != QProcess::NotRunning) {
            _daemon.terminate();
            if (!_daemon.waitForFinished(5000)) {
                _daemon.kill();
                _daemon.waitForFinished(2000);
            }
        }
    }

    QTemporaryDir _dir;
    QProcess _daemon;
};

TEST_F(KeychainCredentialStoreTest, WritesReadsAndRemoves) {
    KeychainCredentialStore store(QStringLiteral("corvane-test"));
    const QString name = QStringLiteral("probe_%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));

    const auto before = corvane::testing::awaitTask(store.read(name));
    if (before.status == CredentialRead::Status::unreadable)
        GTEST_SKIP() << "keyring unreadable: " << before.errorKind.toStdString();
    EXPECT_EQ(before.status, CredentialRead::Status::absent);

    ASSERT_TRUE(corvane::testing::awaitTask(store.write(name, QStringLiteral("t\u00f6ken-1"))));
    const auto after = corvane::testing::awaitTask(store.read(name));
    ASSERT_EQ(after.status, CredentialRead::Status::value);
    EXPECT_EQ(after.value, QStringLiteral("t\u00f6ken-1"));

    ASSERT_TRUE(corvane::testing::awaitTask(store.write(name, QStringLiteral("token-2"))));
    EXPECT_EQ(corvane::testing::awaitTask(store.read(name)).value, QStringLiteral("token-2"));

    EXPECT_TRUE(corvane::testing::awaitTask(store.remove(name)));
    EXPECT_EQ(corvane::testing::awaitTask(store.read(name)).status, CredentialRead::Status::absent);
    EXPECT_TRUE(corvane::testing::awaitTask(store.remove(name)));
}

// Runs the test above in a child of this program whose session bus is a private one.
TEST(KeychainCredentialStoreOnOwnBus, WritesReadsAndRemoves) {
    if (qEnvironmentVariableIsSet(kKeychainOwnBusEnv)) GTEST_SKIP() << "already on a bus of its own";
    corvane::testing::PrivateSessionBus bus;
    QString reason;
    if (!bus.start(&reason)) GTEST_SKIP() << reason.toStdString();
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QString::fromLatin1(kKeychainOwnBusEnv), QStringLiteral("1"));
    // The child runs the one test whatever share of the tests this process runs.
    for (const char* key : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_FILTER", "GTEST_OUTPUT"})
        env.remove(QString::fromLatin1(key));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KeychainCredentialStoreTest.*")});
    ASSERT_TRUE(child.waitForStarted(corvane::testing::kSpyWaitMs));
    // The child starts a keyring daemon of its own: a few bounds of the tests' own.
    const bool ended = child.waitForFinished(3 * corvane::testing::kSpyWaitMs);
    if (!ended) child.kill();
    const QByteArray output = child.readAll();
    ASSERT_TRUE(ended) << output.toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    if (output.contains("[  SKIPPED ]")) GTEST_SKIP() << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
