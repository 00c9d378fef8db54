/*
 * Defines the logging categories behind the query and telemetry console lines.
 */
#include "services/cloud/query_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcQuery, "corvane.query")

Q_LOGGING_CATEGORY(lcTelemetry, "corvane.telemetry")
}  // namespace corvane::services
