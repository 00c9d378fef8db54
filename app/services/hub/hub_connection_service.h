#pragma once

// The session's link to the real-time hub: prepares the session's token and
// account, connects with the device's identity, reconnects under the kiosk
// retry policy with the token of each moment, checks the token's expiry every
// minute, and re-seeds missed history after a reconnect. The page service owns
// one and forwards its reports; the hub's messages leave through receiveMessage(), which
// the session's HubMessageHandler listens to.

#include "models/core/json_read.h"
#include "platform/hub/hub_connection.h"
#include "platform/life_token.h"
#include "services/hub/session_end_reason.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class NetTimeClient;
}

namespace corvane::services {

class ReconnectHealth;
class TokenRefresher;

// The states this link reports, in the order of the page service's connection states.
enum class HubLinkState { connecting, connected, reconnecting, disconnected, failed };

class HubConnectionService final : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString& line)>;
    using Clock = std::function<QDateTime()>;
    // A whole number from 0 up to `bound`, exclusive.
    using Random = std::function<int(int bound)>;
    // Waits; tests replace it to skip the re-seed jitter.
    using Wait = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    // One seed pass of the signal history; true when it ran.
    using SeedPass = std::function<QCoro::Task<bool>()>;
    using HubTuning = std::function<void(platform::HubConnection::Options&)>;

    static constexpr std::chrono::seconds kExpiryCheckInterval{60};
    // A re-seed right after a successful seed would only repeat it.
    static constexpr std::chrono::seconds kReseedCooldown{30};
    // Spreads the re-seeds of an office's devices after a backend restart.
    static constexpr int kReseedJitterMaxMs = 3000;

    HubConnectionService(ReconnectHealth& health, std::shared_ptr<platform::NetTimeClient> http, QUrl hubUrl,
                         TokenRefresher* refresher, Log log, QObject* parent = nullptr);
    ~HubConnectionService() override;

    void setClock(Clock clock) { _clock = std::move(clock); }
    void setRandom(Random random) { _random = std::move(random); }
    void setWait(Wait wait) { _wait = std::move(wait); }
    // Adjusts the hub client's settings before each connect (tests shorten bounds).
    void setHubTuning(HubTuning tuning) { _tuning = std::move(tuning); }

    // Keeps the token, follows the refresher, resolves the account (the token's
    // claim, else the fallback). Throws MissingAccountConnectException without one.
    QString prepareSession(const QString& deviceId, const QString& fallbackAccount, const QString& token);
    // Opens the hub for the prepared session; fails with the start's error.
    QCoro::Task<void> connect(QString deviceId, QString email, QString account);
    // Stops the expiry check and the hub; reports disconnected.
    QCoro::Task<void> disconnect();

    void handleReconnecting(const QString& error);
    void handleReconnected(const QString& connectionId);
    void handleClosed(const QString& error);
    // Whether a hub's close names the hand-over of this computer to another login.
    static bool closedForAnotherLogin(const QString& error);
    // Fires sessionExpired once when the token ran out and cannot be refreshed.
    void checkExpiry();
    // The refresher's new current token; commands, queries and every later hub attempt use it.
    void onTokenRefreshed(const QString& token);

    // The history seed that re-seeds follow; absent until the page service seeds once.
    void setHistorySeed(SeedPass pass) { _seedPass = std::move(pass); }
    // The page service's own seed shares the in-flight mark and the cooldown.
    void seedStarted() { _seedInFlight = true; }
    void seedFinished(bool ran);
    bool seedInFlight() const { return _seedInFlight; }
    std::optional<QDateTime> lastHistorySeedAt() const { return _lastHistorySeedAt; }

    const std::optional<QString>& jwt() const { return _jwt; }
    const std::optional<QString>& account() const { return _account; }
    const std::optional<QString>& deviceId() const { return _deviceId; }
    bool connectedOnce() const { return _connectedOnce; }
    bool expiryReported() const { return _expiryReported; }
    bool expiryCheckRunning() const { return _expiryTimer.isActive(); }
    platform::HubConnection* hub() const { return _hub.get(); }
    // The address the hub was given, identity included; never logged.
    QUrl hubAddress() const { return _hubAddress; }

signals:
    void stateReported(corvane::services::HubLinkState state);
    // The arguments of every "ReceiveMessage" invocation.
    void receiveMessage(const corvane::models::Json& arguments);
    void reconnected(const QString& connectionId);
    void sessionExpired();
    // The hub will not take this session again (the computer passed to another login, or
    // the hub refused it with 403): the link stays closed, and this fires once.
    void sessionEnded(corvane::services::SessionEndReason reason);

private:
    void _report(HubLinkState state);
    void _noteEpisode(QString line);
    void _reseedOnReconnect();
    QCoro::Task<void> _runReseed();
    QDateTime _now() const;

    ReconnectHealth& _health;
    std::shared_ptr<platform::NetTimeClient> _http;
    QUrl _hubUrl;
    TokenRefresher* _refresher;
    Log _log;
    Clock _clock;
    Random _random;
    Wait _wait;
    HubTuning _tuning;
    std::unique_ptr<platform::HubConnection> _hub;
    QUrl _hubAddress;
    std::optional<QString> _jwt;
    std::optional<QString> _account;
    std::optional<QString> _deviceId;
    bool _refreshListening = false;
    bool _connectedOnce = false;
    bool _expiryReported = false;
    // Why the hub said the session ended, learnt as it closed for good.
    std::optional<SessionEndReason> _endedBecause;
    bool _endReported = false;
    QTimer _expiryTimer;
    SeedPass _seedPass;
    bool _seedInFlight = false;
    std::optional<QDateTime> _lastHistorySeedAt;
    platform::LifeToken _life;
};

}  // namespace corvane::services
