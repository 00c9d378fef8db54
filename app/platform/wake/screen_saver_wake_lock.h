#pragma once

// The wake lock as a freedesktop ScreenSaver inhibition over the session bus:
// Inhibit gives a cookie, UnInhibit with that cookie ends it. The service drops
// the inhibition by itself when our connection to the bus closes.

#include "platform/wake/wake_lock.h"

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace corvane::platform {

class ScreenSaverWakeLock final : public WakeLock {
public:
    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
    // A screen-saver service that does not answer within this long counts as missing.
    static constexpr int kCallTimeoutMs = 3000;

    // `service` is the bus name; tests pass the name of their own fake.
    explicit ScreenSaverWakeLock(QDBusConnection bus = QDBusConnection::sessionBus(), QString service = kService,
                                 QString appName = QStringLiteral("Corvane"));
    ~ScreenSaverWakeLock() override;

    QCoro::Task<bool> enabled() override;
    QCoro::Task<void> enable() override;
    QCoro::Task<void> disable() override;

    std::optional<uint> cookie() const { return _cookie; }

private:
    QDBusConnection _bus;
    QString _service;
    QString _appName;
    std::optional<uint> _cookie;
};

}  // namespace corvane::platform
