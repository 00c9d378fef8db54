#pragma once

// What the page service's collaborators read from it and tell it: the session,
// the channel knowledge, the command client, the coordinator, and the service's
// token, device name, clock, log line and channel tick.

#include "models/core/json_read.h"
#include "models/core/timestamp.h"
#include "platform/life_token.h"
#include "services/page/command_envelope.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace corvane::services {

class ChannelBook;
class CommandService;
class DeliveryCoordinator;
class Session;

struct PageLink {
    // Not alive once the page service goes: a step resumed after that touches nothing of it.
    platform::LifeWatch life;
    Session& session;
    ChannelBook& channels;
    CommandService& commands;
    DeliveryCoordinator& coordinator;
    // The session's access token; empty while there is none.
    std::function<QString()> accessToken;
    // This device's name as the page service holds it.
    std::function<QString()> deviceName;
    // The network-corrected time now.
    std::function<models::Timestamp()> netNow;
    // The page service's diagnostic line.
    std::function<void(const QString&)> log;
    // Tells listeners that what screens show of the channels changed.
    std::function<void()> channelTick;
    // Awaits the wait after a failed page post (attempt 1 or 2).
    std::function<QCoro::Task<void>(int attempt)> retryDelay;
    // Whether the session closed: its requests still open are cut, not refused.
    std::function<bool()> closed;

    CommandIdentity identity() const { return CommandIdentity::of(session); }
    // The access token for `operation`, or empty after the line saying it was skipped.
    QString tokenFor(const char* operation) const {
        QString token = accessToken();
        if (token.isEmpty()) log(QStringLiteral("%1 skipped: no JWT (not connected).").arg(QLatin1String(operation)));
        return token;
    }
};

}  // namespace corvane::services
