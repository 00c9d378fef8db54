#pragma once

// The common tail of every command posted to "/command", and the composed items
// of a page as the command carries them.

#include "models/core/json_read.h"
#include "models/core/timestamp.h"
#include "models/signals/signal_notification.h"

#include <QString>
#include <QStringList>

namespace corvane::services {

class Session;

// Who sends a command, as the envelope and the local twins name it.
struct CommandIdentity {
    QString tenant;     // "corvane" while the hub reported none
    QString accountId;  // the server's account id, else the asserted one, else ""
    QString userId;     // or ""
    QString deviceId;   // or ""

    static CommandIdentity of(const Session& session);
};

// "cmd_" and a new GUID.
QString newCommandId();

// The envelope keys in their order; the three id keys carry the command id.
models::Json commandEnvelope(const CommandIdentity& who, const QString& commandId, const models::Timestamp& created,
                             int messageType = 0);

// The command's own keys ("MessageName" first), then the envelope's.
models::Json withEnvelope(models::Json own, const models::Json& envelope);

// One composed item per value; a sound or tag missing at a position reads "none" or "".
QList<models::notifications::LayoutItem> composedItems(const QStringList& values, const QStringList& sounds,
                                                       const QStringList& tags);

// The page command's own keys: "MessageName", then each field the field list gives a
// command key, in the list's order.
models::Json pageCommandKeys(const models::SignalFields& page);

}  // namespace corvane::services
