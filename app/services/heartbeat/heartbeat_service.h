#pragma once

// Reports this computer to the account service (its self hash, name, platform and
// version) and keeps the update notice of the last answer. One per page service.

#include "platform/json_http.h"
#include "services/heartbeat/app_update.h"

#include "app_build_info.h"
#include "platform/life_token.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::services {

// The platform word from the device telemetry's "os" (and "fireOs").
QString heartbeatPlatformFor(const models::Json& telemetry);

class HeartbeatService final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTimeout{5};
    static constexpr const char* kPath = "/v1/device/heartbeat";
    // Device names are cut to this many characters.
    static constexpr int kMaxNameLength = 80;

    // `onUnauthorized` runs on a 401 answer: the forced token refresh, when a refresh token is held.
    HeartbeatService(platform::HttpClientPtr client, QString baseUrl = QString::fromLatin1(build::kAccountHost),
                     std::function<void()> onUnauthorized = {}, QObject* parent = nullptr);

    // Posts one heartbeat. Never throws; every failure is a "[Heartbeat]" line.
    QCoro::Task<void> send(std::optional<QString> accountId, QString appVersion, QString deviceHash, QString token,
                           QString name, QString platformWord);
    // Ends this service's heartbeat under way and sends no more; the client stays open
    // (it goes with its last holder).
    void dispose();
    bool isDisposed() const { return _disposed; }

    const std::optional<AppUpdate>& update() const { return _update; }
    // The version sent with the last heartbeat; the update notice compares against it.
    const std::optional<QString>& appVersion() const { return _appVersion; }

    // The request body, keys in the wire order.
    static models::Json body(const QString& deviceHash, const QString& name, const QString& platform,
                             const QString& appVersion);

signals:
    void updateChanged();

private:
    void _setUpdate(std::optional<AppUpdate> update);

    platform::HttpClientPtr _client;
    QString _baseUrl;
    std::function<void()> _onUnauthorized;
    bool _disposed = false;
    std::shared_ptr<platform::HttpCancel> _requests = std::make_shared<platform::HttpCancel>();
    std::optional<AppUpdate> _update;
    std::optional<QString> _appVersion;
    platform::LifeToken _life;
};

}  // namespace corvane::services
