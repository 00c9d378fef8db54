/*
 * Fetches the account's issued key over HTTP and hands it to the key store, turning each way this
 * can end into an outcome. ensure sends the request, sorts the answer by transport failure and
 * status, and has keyFromJson check the body. Only a checked pair goes on to the store, and only
 * when readRing shows no key under its id.
 */
#include "services/lan/lan_key_provisioner.h"

#include "app_build_info.h"
#include "models/core/base64_url.h"
#include "models/core/json_read.h"
#include "services/lan/lan_argument_error.h"
#include "services/lan/lan_log.h"

#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>

namespace corvane::services {

namespace {

QString exceptionTypeName(const std::exception& e) {
    if (dynamic_cast<const LanKeyStorageError*>(&e)) return QStringLiteral("LanKeyStorageError");
    if (dynamic_cast<const LanArgumentError*>(&e)) return QStringLiteral("ArgumentError");
    return QStringLiteral("Exception");
}

// Sorted as numbers before they become text, so ids 10, 2, 1 read 1,2,10; the ring keeps its own
// order because keyIds returns a copy.
QString ascendingIds(const LanKeyRing& ring) {
    QList<int> ids = ring.keyIds();
    std::sort(ids.begin(), ids.end());
    QStringList parts;
    for (int id : ids) parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

std::optional<QPair<int, QByteArray>> keyFromJson(const std::optional<models::Json>& json) {
    if (!json || !json->is_object()) return std::nullopt;
    const models::Json* keyId = models::exact(*json, "keyId");
    const models::Json* key = models::exact(*json, "key");
    if (!keyId || !keyId->is_number_integer() || !key || !key->is_string()) return std::nullopt;
    // An unsigned number is compared as unsigned, so a value above the int64 range is judged by
    // its real size. 255 passes, 256 and -1 do not, which also makes the cast to int below exact.
    if (keyId->is_number_unsigned() ? keyId->get<std::uint64_t>() > 255u
                                    : (keyId->get<std::int64_t>() < 0 || keyId->get<std::int64_t>() > 255)) {
        return std::nullopt;
    }
    const QByteArray text = QByteArray::fromStdString(key->get<std::string>());
    if (text.isEmpty()) return std::nullopt;
    // Either alphabet (RFC 4648 sections 4 and 5), fill optional.
    auto decoded = models::decodeBase64Url(text);
    // 32 bytes take 43 Base64 characters, or 44 with fill; a decode of any other length is turned
    // away, not padded or cut.
    if (!decoded || decoded->size() != LanKey::kMaterialLength) return std::nullopt;
    return QPair<int, QByteArray>(int(keyId->get<std::int64_t>()), std::move(*decoded));
}

}  // namespace

QString toText(LanKeyProvisionOutcome outcome) {
    switch (outcome) {
        case LanKeyProvisionOutcome::issued: return QStringLiteral("LanKeyProvisionOutcome.issued");
        case LanKeyProvisionOutcome::alreadyHeld: return QStringLiteral("LanKeyProvisionOutcome.alreadyHeld");
        case LanKeyProvisionOutcome::unreachable: return QStringLiteral("LanKeyProvisionOutcome.unreachable");
        case LanKeyProvisionOutcome::refused: return QStringLiteral("LanKeyProvisionOutcome.refused");
        case LanKeyProvisionOutcome::skipped: return QStringLiteral("LanKeyProvisionOutcome.skipped");
    }
    return QStringLiteral("LanKeyProvisionOutcome.unknown");
}

QString LanKeyProvisioner::defaultBaseUrl() { return QString::fromUtf8(build::kAccountHost); }

LanKeyProvisioner::LanKeyProvisioner(platform::HttpClientPtr client, LanKeyStore store, QString baseUrl,
                                     std::chrono::milliseconds timeout)
    : _client(std::move(client)), _store(std::move(store)), _baseUrl(std::move(baseUrl)), _timeout(timeout) {}

std::optional<QPair<int, QByteArray>> LanKeyProvisioner::parseKey(const QByteArray& body) {
    return keyFromJson(platform::parseJsonBody(body));
}

// The arguments are taken by value because the coroutine can outlive the calling expression;
// references could dangle after the first wait.
QCoro::Task<LanKeyProvisionOutcome> LanKeyProvisioner::ensure(std::optional<QString> accountId,
                                                              QString accessToken) const {
    // Everything this needs after a wait is held here, not in the provisioner.
    const platform::HttpClientPtr client = _client;
    const LanKeyStore store = _store;
    const QString baseUrl = _baseUrl;
    const std::chrono::milliseconds timeout = _timeout;

    // Tested ahead of the client, so an empty token gives skipped even without a client, and no
    // log line.
    if (accessToken.isEmpty()) co_return LanKeyProvisionOutcome::skipped;
    if (!client) {
        qCWarning(lcLan).noquote() << "[LanKey] provision failed (ClientException): unreachable";
        co_return LanKeyProvisionOutcome::unreachable;
    }

    platform::HttpHeaders account;
    if (accountId && !accountId->isEmpty()) account.append({"X-Corv-Account", accountId->toUtf8()});

    platform::JsonAnswer result;
    try {
        result =
            co_await platform::getJson(*client, QUrl(baseUrl + QLatin1String(kPath)), accessToken, timeout, account);
    } catch (...) {
        // A throw becomes a failed answer, dropping anything half filled, and so joins the path of
        // a transport failure below.
        result = platform::JsonAnswer();
        result.http.failure = platform::HttpFailureKind::other;
    }
    if (!result.reached()) {
        qCWarning(lcLan).noquote() << QStringLiteral("[LanKey] provision failed (%1): unreachable")
                                          .arg(platform::httpFailureKindName(result.http.failure));
        co_return LanKeyProvisionOutcome::unreachable;
    }
    const int status = result.status();
    // These three count as a refusal; other statuses, such as 404 or 500, fall to the next check
    // and count as unreachable.
    if (status == 401 || status == 403 || status == 409) {
        qCWarning(lcLan).noquote() << QStringLiteral("[LanKey] provision refused: HTTP %1").arg(status);
        co_return LanKeyProvisionOutcome::refused;
    }
    if (status != 200) {
        qCWarning(lcLan).noquote() << QStringLiteral("[LanKey] provision HTTP %1: unreachable").arg(status);
        co_return LanKeyProvisionOutcome::unreachable;
    }
    const auto pair = keyFromJson(result.json);
    if (!pair) {
        qCWarning(lcLan).noquote() << "[LanKey] provision: 200 with an unusable body";
        co_return LanKeyProvisionOutcome::unreachable;
    }

    try {
        // readRing does not report a storage failure: it answers an empty ring, so the id looks
        // new and putIssued runs. That reads the store again and, if it is still unreadable,
        // throws before writing, which ends in the catch below.
        const LanKeyRing ring = co_await store.readRing();
        // Only the id is compared; a held id leaves the stored bytes as they are.
        if (ring.holds(pair->first)) co_return LanKeyProvisionOutcome::alreadyHeld;
        co_await store.putIssued(pair->first, pair->second);
        qCInfo(lcLan).noquote() << QStringLiteral("[LanKey] issued keyId=%1; ring now %2")
                                       .arg(pair->first)
                                       .arg(ascendingIds(store.shared()));
        co_return LanKeyProvisionOutcome::issued;
    } catch (const std::exception& e) {
        qCWarning(lcLan).noquote() << QStringLiteral("[LanKey] provision store failed (%1)").arg(exceptionTypeName(e));
        co_return LanKeyProvisionOutcome::unreachable;
    }
}

}  // namespace corvane::services
