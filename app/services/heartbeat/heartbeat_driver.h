#pragma once

// When and with what this computer reports itself: at every successful connect, at
// every reconnect and every 6 h after a connect, never twice within 60 s. Before
// each report the access token is kept fresh; after it the account profile is
// refreshed and, while the device holds only the password-derived local-network
// key, an issued key is asked for.
//
// The page service drives it through the three slots; everything it needs from
// the session comes through the hooks, so it can be wired to any hub connection.

#include "models/core/json_read.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class PreferenceStore;
class TimerSource;
}  // namespace corvane::platform

namespace corvane::services {

class HeartbeatService;

class HeartbeatDriver final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::hours kInterval{6};
    static constexpr std::chrono::seconds kMinSpacing{60};

    struct Hooks {
        // The access token to report with, after making it fresh; none without one.
        std::function<QCoro::Task<std::optional<QString>>()> freshToken;
        // The device's self hash; none before the session knows its account.
        std::function<std::optional<QString>()> selfHash;
        // The device telemetry map ("os", "fireOs", "appVersion").
        std::function<QCoro::Task<models::Json>()> telemetry;
        // Started after a report, not awaited.
        std::function<void(std::optional<QString> account, QString token)> refreshAccount;
        std::function<bool()> needsIssuedKey;
        std::function<void(std::optional<QString> account, QString token)> provisionKey;
        // The page service's diagnostic line; the driver's own log category without it.
        std::function<void(const QString&)> log;
    };
    // Milliseconds of a clock that only moves forward with time.
    using Clock = std::function<qint64()>;

    HeartbeatDriver(HeartbeatService& service, platform::PreferenceStore& prefs, Hooks hooks, Clock clock = {},
                    std::shared_ptr<platform::TimerSource> timers = {}, QObject* parent = nullptr);
    ~HeartbeatDriver() override;

    // One report now, unless identity is incomplete or the last was under 60 s ago.
    QCoro::Task<void> sendHeartbeat();
    void dispose();

public slots:
    // A successful connect: report and (re)start the 6 h rhythm.
    void onConnected();
    void onReconnected();
    // The session ended: no more reports until the next connect.
    void onDisconnected();

private:
    void _log(const QString& line) const;
    void _stopInterval();

    HeartbeatService& _service;
    // Held weakly: the run's, which a quit may take while a report waits.
    QPointer<platform::PreferenceStore> _prefs;
    Hooks _hooks;
    Clock _clock;
    std::shared_ptr<platform::TimerSource> _timers;
    std::function<void()> _cancelInterval;
    std::optional<qint64> _lastHeartbeatAt;
    bool _disposed = false;
    platform::LifeToken _life;
};

}  // namespace corvane::services
