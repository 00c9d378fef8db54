/*
 * Sends a batch of activity events to the account service and supplies the recorder with its post
 * function and clock. For each batch the post function asks for the current token and device hash,
 * reads the chosen account, and passes everything to postActivity. A false result at any stage
 * tells the recorder to keep the batch.
 */
#include "services/activity/activity_upload.h"

#include "platform/net_time.h"
#include "services/activity/account_request.h"
#include "services/activity/activity_log.h"
#include "services/device/device_store.h"

#include <QLoggingCategory>
#include <QPointer>

namespace corvane::services {

// The parameters are taken by value because the coroutine must own them while it waits for the
// answer.
QCoro::Task<bool> postActivity(platform::HttpClientPtr client, QString baseUrl, std::optional<QString> account,
                               QString deviceHash, QList<models::Json> events, QString jwt) {
    if (jwt.isEmpty()) co_return false;
    models::Json body = models::Json::object();
    body["deviceHash"] = models::toUtf8(deviceHash);
    models::Json list = models::Json::array();
    for (const auto& e : events) list.push_back(e);
    body["events"] = std::move(list);
    const QUrl url = accountUrl(baseUrl, QString::fromLatin1(kActivityUploadPath));
    const platform::JsonAnswer answer = co_await accountRequest(
        client, QByteArrayLiteral("POST"), url, platform::jsonBytes(body), jwt, account, kActivityUploadTimeout);
    if (!answer.reached()) {
        qCInfo(lcActivity).noquote() << QStringLiteral("[Activity] failed (%1), kept for the next try")
                                            .arg(platform::httpFailureKindName(answer.http.failure));
        co_return false;
    }
    // Other success codes count as failures too: a 204 returns false and the batch is sent again
    // later.
    if (answer.status() != 200) {
        qCInfo(lcActivity).noquote()
            << QStringLiteral("[Activity] HTTP %1 (kept for the next try)").arg(answer.status());
        co_return false;
    }
    co_return true;
}

namespace {

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<bool> postWithIdentity(platform::HttpClientPtr client, QString baseUrl, ActivityIdentity identity,
                                   QPointer<platform::PreferenceStore> store, QList<models::Json> events) {
    // Asked anew for each batch, so a token renewed since the last upload is picked up. An absent
    // function counts as an absent value.
    const std::optional<QString> jwt = identity.accessToken ? identity.accessToken() : std::nullopt;
    const std::optional<QString> hash = identity.selfHash ? identity.selfHash() : std::nullopt;
    // The preferences are the root's: gone after a quit, nothing is posted.
    if (!jwt || jwt->isEmpty() || !hash || hash->isEmpty() || !store) co_return false;
    DeviceStore device(*store);
    const auto chosen = co_await device.chosenAccount();
    // A failed read does not stop the upload; it goes on without an account.
    const std::optional<QString> account = chosen.ok() ? chosen.value() : std::nullopt;
    const QString token = *jwt;
    const QString selfHash = *hash;
    QCoro::Task<bool> posting = postActivity(client, baseUrl, account, selfHash, std::move(events), token);
    const bool ok = co_await std::move(posting);
    co_return ok;
}

}  // namespace

std::function<QCoro::Task<bool>(QList<models::Json>)> activityPostFunction(platform::HttpClientPtr client,
                                                                           QString baseUrl, ActivityIdentity identity,
                                                                           platform::PreferenceStore& prefs) {
    // This pointer does not keep the preferences alive; it turns null when they are destroyed,
    // which postWithIdentity checks before using them.
    const QPointer<platform::PreferenceStore> store(&prefs);
    return [client = std::move(client), baseUrl = std::move(baseUrl), identity = std::move(identity),
            store](QList<models::Json> events) {
        // The captures are copied into the coroutine's parameters, so the upload can outlive this
        // function object.
        return postWithIdentity(client, baseUrl, identity, store, std::move(events));
    };
}

std::function<qint64()> netClockMillis(std::shared_ptr<platform::NetTime> netTime) {
    // The clock shares ownership of the time source, which must not be null because each call
    // dereferences it.
    return [netTime = std::move(netTime)] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(netTime->now().time_since_epoch()).count();
    };
}

}  // namespace corvane::services
