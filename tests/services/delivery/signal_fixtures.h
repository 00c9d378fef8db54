/*
 * Fills the model types with just enough for the delivery tests: statusPage is page with a status
 * tag, and ack hands over to ackFromElsewhere.
 */
#pragma once

// Small builders for pages and acknowledgements in delivery tests.

#include "models/signals/signal_notification.h"
#include "support/page_samples.h"

#include <optional>

namespace corvane::testing {

inline models::NotifySignalBroadcasted page(const QString& signalId, QStringList channels,
                                            std::optional<qint64> createdMs = std::nullopt,
                                            const QString& tag = QString()) {
    models::SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.signalId = signalId;
    f.channels = std::move(channels);
    // Without createdMs the page stays undated, which the store tests use to check ordering by
    // arrival.
    if (createdMs) f.created = models::Timestamp::fromMSecs(*createdMs);
    f.message = QStringLiteral("Page ") + signalId;
    f.composedMessage = {models::notifications::LayoutItem(0, QStringLiteral("Room 1"), QStringLiteral("none"), tag)};
    return models::NotifySignalBroadcasted(f, signalId);
}

// The tag decides the route: with status; alone the coordinator publishes only a room state, and
// with alert; added it publishes a page as well.
inline models::NotifySignalBroadcasted statusPage(const QString& signalId, bool alerting) {
    return page(signalId, {QStringLiteral("c1")}, std::nullopt,
                alerting ? QStringLiteral("status;alert;room=Room 1;state=ready;")
                         : QStringLiteral("status;room=Room 1;state=ready;"));
}

inline models::NotifySignalAcknowledged ack(const QString& signalId, const QString& deviceName) {
    return ackFromElsewhere(signalId, deviceName);
}

}  // namespace corvane::testing
