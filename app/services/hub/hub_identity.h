#pragma once

// Who this device says it is when it connects to the hub: the identity object,
// its Base64 form and the hub address that carries it.

#include "models/core/json_read.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace corvane::services {

struct HubIdentity {
    QString email;
    QString account;
    QString deviceId;
    QString connectionId;  // a new GUID per connect, not the hub's connection id

    static constexpr const char* kTenant = "corvane";

    // {"Email","Account","DeviceId","TenantId","AppType","ConnectionId","IsAccountId"} in this order.
    models::Json toJson() const;
    // The JSON text in standard Base64 with "+", "/" and "=" padding.
    QString encoded() const;
};

// The hub address with the identity as its one query parameter; the hub client puts
// the access token before it on every attempt.
QUrl hubAddressWithIdentity(const QUrl& hub, const HubIdentity& identity);

// The account claim when not empty, else the fallback; both empty throws
// MissingAccountConnectException.
QString resolveGroupingAccount(const std::optional<QString>& claim, const QString& fallback);

}  // namespace corvane::services
