#pragma once

#include <QString>

class QDBusMessage;

namespace corvane::platform {

// The text of a failed D-Bus call: the error's name and message, or the message alone.
QString dbusReplyError(const QDBusMessage& reply);

}  // namespace corvane::platform
