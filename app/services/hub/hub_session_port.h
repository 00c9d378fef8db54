#pragma once

// What the hub's message handling reads of the session and how it hands the
// server-side ids back. The page service fills it from its Session, so this
// folder stays free of the session's own type.

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::services {

// The ids the hub reported for this connection ("NotifyConnectionCreated").
struct HubConnectionIds {
    QString account;
    QString connection;
    QString device;
    QString tenant;
    QString user;
};

struct HubSessionPort {
    std::function<QString()> deviceId;         // this device's id, "" when absent
    std::function<QString()> accountId;        // the account asserted at connect
    std::function<QString()> serverAccountId;  // the account the hub reported
    std::function<QString()> connectionId;     // the hub's id of this connection
    std::function<QString()> tenantId;         // the tenant the hub reported
    std::function<QStringList()> selection;    // selected channel ids, in order
    std::function<QString()> emergencyChannelId;
    // Empty values change nothing.
    std::function<void(const HubConnectionIds& ids)> applyConnectionCreated;

    QString read(const std::function<QString()>& getter) const { return getter ? getter() : QString(); }
    // The server's account, else the asserted one.
    QString effectiveAccount() const {
        const QString server = read(serverAccountId);
        return server.isEmpty() ? read(accountId) : server;
    }
};

}  // namespace corvane::services
