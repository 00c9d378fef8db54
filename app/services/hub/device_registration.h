#pragma once

// Tells the backend about this device once the hub named its connection:
// "RegisterDevice" once per device and account (remembered in the preference
// store), "SignInDevice" once per session, and the telemetry "LogMessage" at most
// every six hours. Failures are logged and tried again at the next connect.

#include "models/core/json_read.h"
#include "platform/life_token.h"
#include "services/hub/hub_session_port.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::services {

class DeviceStore;
class DeviceTelemetry;

class DeviceRegistration final : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString& line)>;
    // Posts a command made of these own keys ("MessageName" first) followed by the
    // envelope with the given "MessageType" and "Application"; true on HTTP 200.
    using PostCommand = std::function<QCoro::Task<bool>(models::Json ownKeys, int messageType, int application)>;
    using TokenSource = std::function<QString()>;
    using Clock = std::function<QDateTime()>;

    static constexpr std::chrono::hours kTelemetryCooldown{6};
    static constexpr int kDeviceMessageType = 0;
    static constexpr int kLogMessageType = 7;

    DeviceRegistration(HubSessionPort session, DeviceStore& store, DeviceTelemetry& telemetry, PostCommand post,
                       TokenSource token, Log log, QObject* parent = nullptr);

    void setClock(Clock clock) { _clock = std::move(clock); }

    // Runs the registration steps; a call while one runs runs them again after it.
    QCoro::Task<void> registerDevice();
    QCoro::Task<void> logTelemetry(QString token);

    bool signedInThisSession() const { return _signedInThisSession; }
    std::optional<QDateTime> lastTelemetryAt() const { return _lastTelemetryAt; }

    // {"MessageName", "ConnectionId", extra keys...}
    static models::Json deviceCommand(const QString& messageName, const QString& connectionId,
                                      const models::Json& extra = models::Json::object());

signals:
    void finished();

private:
    QCoro::Task<void> _runRegistration();

    HubSessionPort _session;
    DeviceStore& _store;
    DeviceTelemetry& _telemetry;
    PostCommand _post;
    TokenSource _token;
    Log _log;
    Clock _clock;
    bool _running = false;
    bool _again = false;
    bool _signedInThisSession = false;
    std::optional<QDateTime> _lastTelemetryAt;
    platform::LifeToken _life;
};

}  // namespace corvane::services
