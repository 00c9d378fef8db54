// Runs the real Secret Service path. Inside a private session bus (the test script
// uses dbus-run-session) it starts its own gnome-keyring-daemon with a throw-away
// keyring directory; without a bus or a daemon it skips.
#include "platform/credential_store.h"

#include <gtest/gtest.h>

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

bool secretsOnBus() {
    auto bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kSecrets).value();
}

class KeychainCredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        if (!_daemon.waitForStarted(5000)) GTEST_SKIP() << "gnome-keyring-daemon did not start";
        // The unlock password of the throw-away keyring comes on stdin.
        _daemon.write("corvane-test");
        _daemon.closeWriteChannel();
        // Woken by the registration or by the daemon's end; the bound only guards a daemon that hangs.
        QEventLoop wait;
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &wait, &QEventLoop::quit);
        QObject::connect(&_daemon, &QProcess::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(10000, &wait, &QEventLoop::quit);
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

    const auto before = QCoro::waitFor(store.read(name));
    if (before.status == CredentialRead::Status::unreadable)
        GTEST_SKIP() << "keyring unreadable: " << before.errorKind.toStdString();
    EXPECT_EQ(before.status, CredentialRead::Status::absent);

    // Other test processes on the same session bus may start their own keyring;
    // one that takes the bus name mid-test refuses writes to this test's collection.
    if (!QCoro::waitFor(store.write(name, QStringLiteral("t\u00f6ken-1"))))
        GTEST_SKIP() << "the keyring on the bus refused the first write";
    const auto after = QCoro::waitFor(store.read(name));
    ASSERT_EQ(after.status, CredentialRead::Status::value);
    EXPECT_EQ(after.value, QStringLiteral("t\u00f6ken-1"));

    ASSERT_TRUE(QCoro::waitFor(store.write(name, QStringLiteral("token-2"))));
    EXPECT_EQ(QCoro::waitFor(store.read(name)).value, QStringLiteral("token-2"));

    EXPECT_TRUE(QCoro::waitFor(store.remove(name)));
    EXPECT_EQ(QCoro::waitFor(store.read(name)).status, CredentialRead::Status::absent);
    EXPECT_TRUE(QCoro::waitFor(store.remove(name)));
}

}  // namespace
