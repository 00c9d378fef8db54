#pragma once

// Desktop notifications over the freedesktop Notifications service on the
// session bus: Notify with a replace id, CloseNotification, and ActionInvoked
// for taps.

#include "platform/life_token.h"
#include "platform/notify/toast_ops.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::platform {

class PluginToastOps final : public QObject, public ToastOps {
    Q_OBJECT

public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";
    // A notification service that does not answer within this long counts as
    // missing: toasts are a courtesy and must never hold up an alert.
    static constexpr int kCallTimeoutMs = 3000;

    // `service` is the bus name of the notification service; tests pass the
    // name of their own fake so parallel test processes never meet.
    explicit PluginToastOps(QDBusConnection bus = QDBusConnection::sessionBus(), QString service = kService,
                            QString appName = QStringLiteral("Corvane"), QObject* parent = nullptr);
    ~PluginToastOps() override;

    QCoro::Task<bool> initialise(std::function<void()> onTap) override;
    QCoro::Task<void> show(int id, QString title, QString body) override;
    QCoro::Task<void> cancelAll() override;

    // The service's id of the notification shown under our id, 0 when none.
    uint serverIdOf(int id) const { return _shown.value(id, 0); }

private slots:
    void _onActionInvoked(uint serverId, const QString& actionKey);
    void _onNotificationClosed(uint serverId, uint reason);

private:
    QDBusMessage _call(const QString& method) const;
    // Closes a notification we no longer track; a failure only leaves it on screen.
    void _closeQuietly(uint serverId);

    QDBusConnection _bus;
    QString _service;
    QString _appName;
    std::function<void()> _onTap;
    // Our id -> the id the service gave the notification on screen.
    QHash<int, uint> _shown;
    // Which show put each entry of `_shown` there, and the latest show asked for, so a
    // reply that lands after a newer show's cannot put the older toast back.
    QHash<int, quint64> _shownSeq;
    quint64 _showSeq = 0;
    // Raised by every cancelAll: a show answered after one is closed at once.
    quint64 _clearEpoch = 0;
    bool _subscribed = false;
    // The service renders markup in bodies; page texts are then escaped.
    bool _bodyMarkup = false;
    LifeToken _life;
};

}  // namespace corvane::platform
