#pragma once

// A freedesktop notification service on its own connection to the test's
// session bus, under a bus name of its own so parallel test processes never
// share it. Records every request and keeps what would be on screen.

#include <QDBusConnection>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace corvane::testing {

class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Request {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint givenId = 0;
    };

    explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")});
    ~FakeNotificationServer() override;

    // Joins the session bus; false (with the reason) when there is none.
    bool start(QString* reason = nullptr);
    // Joins the bus at that address (a test's private bus).
    bool start(const QString& busAddress, QString* reason = nullptr);
    const QString& serviceName() const { return _serviceName; }

    const QList<Request>& requests() const { return _requests; }
    // Notification id -> what it shows now.
    const QMap<uint, Request>& onScreen() const { return _onScreen; }
    const QList<uint>& closeRequests() const { return _closeRequests; }

    // The user clicks the notification (emits ActionInvoked on the bus).
    void click(uint id, const QString& actionKey = QStringLiteral("default"));

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);

signals:
    // Local only: a request arrived.
    void requested();

private:
    QStringList _capabilities;
    QString _connectionName;
    QString _serviceName;
    bool _started = false;
    uint _nextId = 1;
    QList<Request> _requests;
    QMap<uint, Request> _onScreen;
    QList<uint> _closeRequests;
};

}  // namespace corvane::testing
