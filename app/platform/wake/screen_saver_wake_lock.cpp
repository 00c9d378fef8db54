/*
 * Holds a screen-saver inhibition by keeping the cookie the service answered with; having a cookie
 * is what counts as enabled. Both enable() and disable() send one asynchronous call and change the
 * cookie only after a successful reply, so a failure leaves the previous state in place.
 */
#include "platform/wake/screen_saver_wake_lock.h"

#include "platform/dbus_reply_error.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace corvane::platform {

namespace {

const QString kReason = QStringLiteral("Showing incoming pages");

}  // namespace

ScreenSaverWakeLock::ScreenSaverWakeLock(QDBusConnection bus, QString service, QString appName)
    : _bus(std::move(bus)), _service(std::move(service)), _appName(std::move(appName)) {}

ScreenSaverWakeLock::~ScreenSaverWakeLock() = default;

QCoro::Task<bool> ScreenSaverWakeLock::enabled() { co_return _cookie.has_value(); }

QCoro::Task<void> ScreenSaverWakeLock::enable() {
    // Already inhibited: a second request would replace the cookie and lose the one needed to end
    // the first.
    if (_cookie) co_return;
    if (!_bus.isConnected()) throw WakeLockError(QStringLiteral("no D-Bus session bus"));
    QDBusMessage call = QDBusMessage::createMethodCall(_service, QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Inhibit"));
    call << _appName << kReason;
    const QDBusPendingCall pending = _bus.asyncCall(call, kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    // Error replies, including the one for a call that timed out, arrive as another message type
    // and become exceptions.
    if (reply.type() != QDBusMessage::ReplyMessage) throw WakeLockError(dbusReplyError(reply));
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.isEmpty() || !arguments.first().canConvert<uint>())
        throw WakeLockError(QStringLiteral("Inhibit answered without a cookie"));
    // With a reply of 42, enabled() turns true and disable() later sends 42 back.
    _cookie = arguments.first().toUInt();
}

QCoro::Task<void> ScreenSaverWakeLock::disable() {
    // Nothing is held, so this succeeds even without a bus connection.
    if (!_cookie) co_return;
    if (!_bus.isConnected()) throw WakeLockError(QStringLiteral("no D-Bus session bus"));
    QDBusMessage call = QDBusMessage::createMethodCall(_service, QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("UnInhibit"));
    call << *_cookie;
    const QDBusPendingCall pending = _bus.asyncCall(call, kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage) throw WakeLockError(dbusReplyError(reply));
    // Forgotten only once the service has confirmed; after a failed call the cookie remains, so
    // disable() can be tried again.
    _cookie.reset();
}

}  // namespace corvane::platform
