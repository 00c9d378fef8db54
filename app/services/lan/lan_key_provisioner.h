#pragma once

// Asks the account service for the account's issued local-network key and adds it
// to the ring when the ring does not hold its id yet. Every failure is an outcome
// and a "[LanKey]" line; lines name key ids only, never key material.

#include "platform/json_http.h"
#include "services/lan/lan_key_store.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPair>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::services {

enum class LanKeyProvisionOutcome { issued, alreadyHeld, unreachable, refused, skipped };

// "LanKeyProvisionOutcome.issued" and so on.
QString toText(LanKeyProvisionOutcome outcome);

class LanKeyProvisioner {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};
    static constexpr const char* kPath = "/v1/account/lan-key";
    // The account service's base address fixed in the build.
    static QString defaultBaseUrl();

    LanKeyProvisioner(platform::HttpClientPtr client, LanKeyStore store, QString baseUrl = defaultBaseUrl(),
                      std::chrono::milliseconds timeout = kDefaultTimeout);

    const QString& baseUrl() const { return _baseUrl; }
    std::chrono::milliseconds timeout() const { return _timeout; }

    // Never throws. The provisioner may go away while this runs.
    QCoro::Task<LanKeyProvisionOutcome> ensure(std::optional<QString> accountId, QString accessToken) const;

    // The key id (0..255) and its 32 bytes from an answer body; either Base64
    // alphabet, fill optional. Never throws.
    static std::optional<QPair<int, QByteArray>> parseKey(const QByteArray& body);

private:
    platform::HttpClientPtr _client;
    LanKeyStore _store;
    QString _baseUrl;
    std::chrono::milliseconds _timeout;
};

}  // namespace corvane::services
