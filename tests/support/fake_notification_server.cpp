/*
 * Answers notification calls over D-Bus and keeps two views of them: the full history of requests
 * and the notifications still showing, by id. A constructed server is not reachable until one of
 * the start overloads has connected it and registered the object and the service name. After that,
 * bus calls arrive in the public slots, which update the records and then emit the local
 * requested() signal. Signals to the client are built by hand and sent on the same named
 * connection.
 */
#include "support/fake_notification_server.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace corvane::testing {

namespace {
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
}  // namespace

// The process id separates parallel processes and the counter separates servers within one: the
// second server in process 4242 gets the suffix p4242_2.
FakeNotificationServer::FakeNotificationServer(QStringList capabilities) : _capabilities(std::move(capabilities)) {
    static int counter = 0;
    ++counter;
    const QString suffix = QStringLiteral("p%1_%2").arg(QCoreApplication::applicationPid()).arg(counter);
    _connectionName = QStringLiteral("fake-notifications-") + suffix;
    _serviceName = QStringLiteral("org.corvane.test.Notifications.") + suffix;
}

FakeNotificationServer::~FakeNotificationServer() {
    if (_started) {
        QDBusConnection bus(_connectionName);
        bus.unregisterObject(kPath);
        bus.unregisterService(_serviceName);
    }
    // Done even when start failed, since a failed registration can leave the named connection
    // open.
    QDBusConnection::disconnectFromBus(_connectionName);
}

bool FakeNotificationServer::start(QString* reason) {
    if (!QDBusConnection::sessionBus().isConnected()) {
        if (reason) *reason = QStringLiteral("no D-Bus session bus (run under dbus-run-session)");
        return false;
    }
    // An empty address makes the other overload choose the session bus.
    return start(QString(), reason);
}

bool FakeNotificationServer::start(const QString& busAddress, QString* reason) {
    QDBusConnection bus = busAddress.isEmpty()
                              ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, _connectionName)
                              : QDBusConnection::connectToBus(busAddress, _connectionName);
    // The object goes up before the name, so a client that sees the name finds the object there.
    // Only slots are exported; requested() stays off the bus.
    if (!bus.isConnected() || !bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(_serviceName)) {
        if (reason) *reason = QStringLiteral("could not register on the session bus: ") + bus.lastError().message();
        return false;
    }
    _started = true;
    return true;
}

// The id is not looked up and the notification stays on screen.
void FakeNotificationServer::click(uint id, const QString& actionKey) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    QDBusConnection(_connectionName).send(signal);
}

QStringList FakeNotificationServer::GetCapabilities() {
    emit requested();
    return _capabilities;
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
    Request r{appName, replacesId, summary, body, actions, hints, 0};
    // An id is reused only while it is showing. The first notification gets 1, and replacing 1
    // returns 1 again; once 1 is closed, a request to replace it gets 2.
    r.givenId = replacesId != 0 && _onScreen.contains(replacesId) ? replacesId : _nextId++;
    // The id must be set before these copies. A replacement overwrites the entry here, while the
    // history below keeps both requests.
    _onScreen.insert(r.givenId, r);
    _requests.append(r);
    emit requested();
    return r.givenId;
}

void FakeNotificationServer::CloseNotification(uint id) {
    _closeRequests.append(id);
    // An unknown or already closed id is recorded but sends no NotificationClosed.
    if (_onScreen.remove(id) > 0) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NotificationClosed"));
        // Reason 3: closed by a call to CloseNotification.
        signal << id << uint(3);
        QDBusConnection(_connectionName).send(signal);
    }
    emit requested();
}

}  // namespace corvane::testing
