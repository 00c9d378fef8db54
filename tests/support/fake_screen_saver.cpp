/*
 * Serves screen saver inhibitions over D-Bus, keeping a map from each cookie in force to its
 * application. start has to succeed before clients can reach it; it connects under a name unique
 * to this object and registers the object, then the service name. Inhibit adds an entry and
 * UnInhibit removes it, and both count the call before deciding whether to answer with an error.
 * Those error replies need the context of a call that came over the bus.
 */
#include "support/fake_screen_saver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>

namespace corvane::testing {

namespace {
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
}  // namespace

FakeScreenSaver::FakeScreenSaver() {
    static int counter = 0;
    ++counter;
    const QString suffix = QStringLiteral("p%1_%2").arg(QCoreApplication::applicationPid()).arg(counter);
    _connectionName = QStringLiteral("fake-screensaver-") + suffix;
    _serviceName = QStringLiteral("org.corvane.test.ScreenSaver.") + suffix;
}

FakeScreenSaver::~FakeScreenSaver() {
    if (_started) {
        QDBusConnection bus(_connectionName);
        bus.unregisterObject(QString::fromLatin1(kScreenSaverPath));
        bus.unregisterService(_serviceName);
    }
    // Also closes a connection that start opened but could not register on.
    QDBusConnection::disconnectFromBus(_connectionName);
}

bool FakeScreenSaver::start(QString* reason) {
    if (!QDBusConnection::sessionBus().isConnected()) {
        if (reason) *reason = QStringLiteral("no D-Bus session bus (run under dbus-run-session)");
        return false;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, _connectionName);
    if (!bus.isConnected() ||
        !bus.registerObject(QString::fromLatin1(kScreenSaverPath), this, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(_serviceName)) {
        if (reason) *reason = QStringLiteral("could not register on the session bus: ") + bus.lastError().message();
        return false;
    }
    _started = true;
    return true;
}

uint FakeScreenSaver::Inhibit(const QString& applicationName, const QString&) {
    ++_inhibitCalls;
    if (refuse) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("inhibition refused"));
        // The caller gets the error reply in place of this value, and no cookie is used up.
        return 0;
    }
    // Cookies are never reused: the first is 41, the next 42.
    const uint cookie = _nextCookie++;
    _inhibitions.insert(cookie, applicationName);
    return cookie;
}

void FakeScreenSaver::UnInhibit(uint cookie) {
    ++_unInhibitCalls;
    // Releasing cookie 41 twice succeeds once; the second call finds no entry and gets
    // InvalidArgs.
    if (!_inhibitions.remove(cookie)) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("unknown cookie"));
}

}  // namespace corvane::testing
