/*
 * Joins a D-Bus error's name and message, leaving out the separator without a name.
 */
#include "platform/dbus_reply_error.h"

#include <QDBusMessage>

namespace corvane::platform {

QString dbusReplyError(const QDBusMessage& reply) {
    return reply.errorName().isEmpty() ? reply.errorMessage() : reply.errorName() + ": " + reply.errorMessage();
}

}  // namespace corvane::platform
