#pragma once

// The local twins of a page and of an acknowledgement: the records a receiver
// would get from the hub, built from the command so peers on the local network
// see the same page as the backend.

#include "models/signals/signal_notification.h"
#include "services/page/command_envelope.h"

#include <QString>
#include <QStringList>

namespace corvane::services {

struct PageTwinInput {
    QString signalId;
    QString created;  // the command's "Created"
    QString message;
    QStringList values;
    QStringList sounds;  // per value; "none" when shorter
    QStringList tags;    // per value; "" when shorter
    QString channelId;
};

// `now` stands in when the command's "Created" does not read back.
models::NotifySignalBroadcasted pageTwin(const CommandIdentity& who, const PageTwinInput& page,
                                         const models::Timestamp& now);

models::NotifySignalAcknowledged ackTwin(const CommandIdentity& who, const QString& signalId, const QString& channelId,
                                         qint64 expectedVersion, const QString& created, const QString& deviceName,
                                         const models::Timestamp& now);

}  // namespace corvane::services
