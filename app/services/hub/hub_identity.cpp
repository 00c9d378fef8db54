/*
 * Turns the device's identity into a hub address: the fields become a JSON object, its text
 * becomes Base64, and that becomes the query. It also picks the grouping account, and throws
 * rather than return an empty one.
 */
#include "services/hub/hub_identity.h"

#include "platform/connect_failure.h"
#include "platform/hub/hub_negotiation.h"

namespace corvane::services {

using models::Json;

Json HubIdentity::toJson() const {
    Json identity = Json::object();
    identity["Email"] = models::toUtf8(email);
    identity["Account"] = models::toUtf8(account);
    identity["DeviceId"] = models::toUtf8(deviceId);
    identity["TenantId"] = kTenant;
    identity["AppType"] = 0;
    identity["ConnectionId"] = models::toUtf8(connectionId);
    identity["IsAccountId"] = true;
    return identity;
}

QString HubIdentity::encoded() const {
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default one would make dump
    // throw.
    const std::string text = toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    return QString::fromLatin1(QByteArray(text.data(), static_cast<qsizetype>(text.size())).toBase64());
}

QUrl hubAddressWithIdentity(const QUrl& hub, const HubIdentity& identity) {
    QUrl url = hub;
    // setQuery replaces whatever query hub already had.
    url.setQuery(QStringLiteral("identity=") + platform::encodeQueryValue(identity.encoded()), QUrl::StrictMode);
    return url;
}

QString resolveGroupingAccount(const std::optional<QString>& claim, const QString& fallback) {
    if (claim && !claim->isEmpty()) return *claim;
    if (!fallback.isEmpty()) return fallback;
    throw platform::MissingAccountConnectException();
}

}  // namespace corvane::services
