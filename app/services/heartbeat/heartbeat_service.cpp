/*
 * Posts one heartbeat per call and keeps the update notice from the answers. send checks its
 * input, builds the address and body, waits for the request and then branches: failures are
 * logged, a 401 also runs the unauthorized callback, and a 200 with a JSON object sets the notice.
 * dispose reaches a request under way through the cancel object that send passed along.
 */
#include "services/heartbeat/heartbeat_service.h"

#include "services/activity/account_request.h"
#include "services/heartbeat/heartbeat_log.h"

#include <QLoggingCategory>

namespace corvane::services {

QString heartbeatPlatformFor(const models::Json& telemetry) {
    const QString os = models::textOf(models::exact(telemetry, "os")).toLower();
    // fireOs counts only for android: "Android" with a true fireOs gives "fire", without it
    // "android".
    if (os == u"android") return models::asBool(models::exact(telemetry, "fireOs")) ? QStringLiteral("fire") : os;
    static const QStringList same = {QStringLiteral("ios"), QStringLiteral("windows"), QStringLiteral("macos"),
                                     QStringLiteral("linux"), QStringLiteral("web")};
    if (same.contains(os)) return os;
    // A missing or unlisted os, such as "freebsd", is reported as android.
    return QStringLiteral("android");
}

HeartbeatService::HeartbeatService(platform::HttpClientPtr client, QString baseUrl,
                                   std::function<void()> onUnauthorized, QObject* parent)
    : QObject(parent),
      _client(std::move(client)),
      _baseUrl(std::move(baseUrl)),
      _onUnauthorized(std::move(onUnauthorized)) {}

models::Json HeartbeatService::body(const QString& deviceHash, const QString& name, const QString& platform,
                                    const QString& appVersion) {
    models::Json j = models::Json::object();
    j["deviceHash"] = models::toUtf8(deviceHash);
    // The cut comes before the conversion, so it counts QString units, not bytes: 80 letters "é"
    // stay whole though they take 160 bytes.
    j["name"] = models::toUtf8(name.left(kMaxNameLength));
    j["platform"] = models::toUtf8(platform);
    j["appVersion"] = models::toUtf8(appVersion.isEmpty() ? QStringLiteral("unknown") : appVersion);
    return j;
}

QCoro::Task<void> HeartbeatService::send(std::optional<QString> accountId, QString appVersion, QString deviceHash,
                                         QString token, QString name, QString platformWord) {
    if (_disposed) co_return;
    if (token.isEmpty() || deviceHash.isEmpty()) {
        qCInfo(lcHeartbeat).noquote() << "[Heartbeat] skipped: missing jwt or device hash";
        co_return;
    }
    // Recorded before the wait, so the version is kept even when the post fails.
    _appVersion = appVersion;
    // A send can outlive the service: it looks at the watch after its wait.
    const platform::LifeWatch life = _life.watch();
    // These locals keep the client and the cancel object alive through the wait if the service
    // goes.
    const platform::HttpClientPtr client = _client;
    const std::shared_ptr<platform::HttpCancel> requests = _requests;
    const QUrl url = accountUrl(_baseUrl, QString::fromLatin1(kPath));
    const QByteArray payload = platform::jsonBytes(body(deviceHash, name, platformWord, appVersion));
    const platform::JsonAnswer answer =
        co_await accountRequest(client, QByteArrayLiteral("POST"), url, payload, token, accountId, kTimeout, requests);
    // The order matters: _disposed is a member and may be read only once the watch says the
    // service still exists.
    if (!life.alive() || _disposed) co_return;
    if (!answer.reached()) {
        qCInfo(lcHeartbeat).noquote() << QStringLiteral("[Heartbeat] failed (%1): %2")
                                             .arg(platform::httpFailureKindName(answer.http.failure),
                                                  answer.failureText());
        co_return;
    }
    // Any status but 200, even 204, leaves the stored notice as it was.
    if (answer.status() != 200) {
        qCInfo(lcHeartbeat).noquote() << QStringLiteral("[Heartbeat] HTTP %1 (ignored)").arg(answer.status());
        if (answer.status() == 401 && _onUnauthorized) _onUnauthorized();
        co_return;
    }
    // An object without a usable notice clears the stored one; a body that is not an object leaves
    // it.
    if (answer.json && answer.json->is_object()) _setUpdate(AppUpdate::tryParse(*answer.json));
}

void HeartbeatService::_setUpdate(std::optional<AppUpdate> update) {
    if (update == _update) return;
    _update = std::move(update);
    emit updateChanged();
}

void HeartbeatService::dispose() {
    if (_disposed) return;
    // Set before the cancel, so a send that resumes because of it returns without logging a
    // failure.
    _disposed = true;
    _requests->cancel();
}

}  // namespace corvane::services
