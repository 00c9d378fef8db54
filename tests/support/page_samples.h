/*
 * Builds incoming pages and acknowledgements directly from their fields, with no backend or second
 * session; fields not set here keep their SignalFields defaults.
 */
#pragma once

// Pages and acknowledgements as another computer of the office sends them.

#include "models/signals/signal_notification.h"

#include <QString>

namespace corvane::testing {

inline models::NotifySignalBroadcasted pageFromElsewhere(const QString& id, const QString& channel,
                                                         const QString& message) {
    models::SignalFields fields;
    fields.messageName = QStringLiteral("NotifySignalBroadcasted");
    fields.signalId = id;
    fields.message = message;
    fields.channels = {channel};
    fields.originDeviceId = QStringLiteral("another-device");
    // The id goes in twice, in the fields and as its own argument, so both agree.
    return models::NotifySignalBroadcasted(fields, id);
}

inline models::NotifySignalAcknowledged ackFromElsewhere(const QString& id, const QString& deviceName) {
    models::SignalFields fields;
    fields.messageName = QStringLiteral("NotifySignalAcknowledged");
    fields.signalId = id;
    // Only deviceName tells who acknowledged; no origin device is set.
    return models::NotifySignalAcknowledged(fields, deviceName);
}

}  // namespace corvane::testing
