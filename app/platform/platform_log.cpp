/*
 * Defines the logging categories that the header declares; logging filter rules select them by the
 * quoted names.
 */
#include "platform/platform_log.h"

namespace corvane::platform {

Q_LOGGING_CATEGORY(lcUnawaited, "corvane.task")
Q_LOGGING_CATEGORY(lcNetTime, "corvane.nettime")
Q_LOGGING_CATEGORY(lcHub, "corvane.hub")
Q_LOGGING_CATEGORY(lcCredentials, "corvane.credentials")
Q_LOGGING_CATEGORY(lcPreferences, "corvane.preferences")

}  // namespace corvane::platform
