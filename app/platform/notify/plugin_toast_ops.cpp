/*
 * Shows, replaces and closes desktop notifications over D-Bus and reports taps on them. A map ties
 * the caller's ids to the ids the server hands out; a show reads it to replace an earlier toast
 * and writes it once the reply is in. Because replies can arrive after newer shows or after a
 * clear, each show notes a sequence number and a clear epoch before it waits and compares them
 * afterwards. Initialising comes first: it learns whether bodies need escaping and subscribes to
 * the signals that report taps and remove closed toasts.
 */
#include "platform/notify/plugin_toast_ops.h"

#include "platform/dbus_reply_error.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace corvane::platform {

namespace {

// Called inside coroutines, so the exception reaches the caller when it awaits the task, not at
// the call.
void requireBus(const QDBusConnection& bus) {
    if (!bus.isConnected()) throw NotificationError(QStringLiteral("no D-Bus session bus"));
}

}  // namespace

PluginToastOps::PluginToastOps(QDBusConnection bus, QString service, QString appName, QObject* parent)
    : QObject(parent), _bus(std::move(bus)), _service(std::move(service)), _appName(std::move(appName)) {}

PluginToastOps::~PluginToastOps() { _life.end(); }

QDBusMessage PluginToastOps::_call(const QString& method) const {
    return QDBusMessage::createMethodCall(_service, kPath, kInterface, method);
}

QCoro::Task<bool> PluginToastOps::initialise(std::function<void()> onTap) {
    requireBus(_bus);
    const LifeWatch life = _life.watch();
    const QDBusPendingCall pending = _bus.asyncCall(_call(QStringLiteral("GetCapabilities")), kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    // The object may be gone after the wait; the watch lives in this frame, so it can be asked
    // before any member is touched.
    if (!life.alive()) co_return false;
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw NotificationError(QStringLiteral("no notification service: ") + dbusReplyError(reply));
    const QStringList capabilities = reply.arguments().value(0).toStringList();
    _bodyMarkup = capabilities.contains(QStringLiteral("body-markup"));
    _onTap = std::move(onTap);
    // A repeated call renews the capabilities and the tap handler but keeps the first
    // subscription.
    if (!_subscribed) {
        // Signals are matched on the bus name, so only our service's taps arrive.
        _bus.connect(_service, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(_onActionInvoked(uint, QString)));
        _bus.connect(_service, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(_onNotificationClosed(uint, uint)));
        _subscribed = true;
    }
    co_return true;
}

QCoro::Task<void> PluginToastOps::show(int id, QString title, QString body) {
    requireBus(_bus);
    const LifeWatch life = _life.watch();
    QDBusMessage message = _call(QStringLiteral("Notify"));
    QVariantMap hints;
    // Toasts are silent: the alert sound is the app's own.
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), _appName.toLower());
    // A page's text is plain text, never markup for the notification server.
    const QString shownBody = _bodyMarkup ? body.toHtmlEscaped() : body;
    // Zero, for an id not on show, asks the server for a new toast; another value replaces that
    // one in place.
    const uint replaces = _shown.value(id, 0u);
    const quint64 seq = ++_showSeq;
    const quint64 epoch = _clearEpoch;
    message << _appName << replaces << QString() << title << shownBody
            << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << qint32(-1);
    const QDBusPendingCall pending = _bus.asyncCall(message, kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (!life.alive()) co_return;
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw NotificationError(QStringLiteral("notification not shown: ") + dbusReplyError(reply));
    const uint serverId = reply.arguments().value(0).toUInt();
    // Zero is no valid notification id, and the map uses it for "none".
    if (serverId == 0) co_return;
    // Two shows sent within one round trip both replaced what was known then, so the
    // server may hold two toasts: the newer stays, the other is closed.
    if (epoch != _clearEpoch) {
        // A cancelAll() ran while this toast was on its way and could not know its server id, so
        // it is closed here.
        _closeQuietly(serverId);
        co_return;
    }
    const uint recorded = _shown.value(id, 0u);
    if (recorded != 0 && seq < _shownSeq.value(id, 0)) {
        // Say two shows of one id left with nothing to replace and got 41 and 42. If 42 was
        // recorded first, the late reply with 41 has the lower sequence number: 41 is closed and
        // 42 stays.
        if (recorded != serverId) _closeQuietly(serverId);
        co_return;
    }
    // The usual order: 41 is recorded when 42 arrives, so 41 is closed. A recorded toast equal to
    // the one replaced needs no closing, as the server already swapped it.
    if (recorded != 0 && recorded != serverId && recorded != replaces) _closeQuietly(recorded);
    _shown.insert(id, serverId);
    _shownSeq.insert(id, seq);
}

void PluginToastOps::_closeQuietly(uint serverId) {
    QDBusMessage message = _call(QStringLiteral("CloseNotification"));
    message << serverId;
    // The reply is not awaited, so a failed close goes unreported.
    _bus.asyncCall(message, kCallTimeoutMs);
}

QCoro::Task<void> PluginToastOps::cancelAll() {
    requireBus(_bus);
    const LifeWatch life = _life.watch();
    // Copied and cleared before the first wait: a show() that starts during the closing records
    // into the emptied map and is not wiped.
    const QList<uint> ids = _shown.values();
    _shown.clear();
    _shownSeq.clear();
    ++_clearEpoch;
    QString failure;
    for (const uint serverId : ids) {
        QDBusMessage message = _call(QStringLiteral("CloseNotification"));
        message << serverId;
        const QDBusPendingCall pending = _bus.asyncCall(message, kCallTimeoutMs);
        const QDBusMessage reply = co_await pending;
        if (!life.alive()) co_return;
        // The first failure is kept and thrown after the loop, so one refusal does not leave the
        // remaining toasts open.
        if (reply.type() != QDBusMessage::ReplyMessage && failure.isEmpty()) failure = dbusReplyError(reply);
    }
    if (!failure.isEmpty()) throw NotificationError(QStringLiteral("notification not closed: ") + failure);
}

void PluginToastOps::_onActionInvoked(uint serverId, const QString&) {
    // Other applications' notifications share the service; only ours count.
    bool ours = false;
    for (auto it = _shown.cbegin(); it != _shown.cend(); ++it)
        if (it.value() == serverId) ours = true;
    if (ours && _onTap) _onTap();
}

void PluginToastOps::_onNotificationClosed(uint serverId, uint) {
    for (auto it = _shown.begin(); it != _shown.end();) {
        if (it.value() == serverId) {
            // Removed first, as the key is read through an iterator that the erase makes invalid.
            // With the entry gone, the next show of this id asks for a new toast.
            _shownSeq.remove(it.key());
            it = _shown.erase(it);
        } else
            ++it;
    }
}

}  // namespace corvane::platform
