/*
 * Defines the logging category that the heartbeat service and driver share.
 */
#include "services/heartbeat/heartbeat_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcHeartbeat, "corvane.heartbeat")

}  // namespace corvane::services
