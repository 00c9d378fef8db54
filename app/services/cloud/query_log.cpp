#include "services/cloud/query_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcQuery, "corvane.query")

}  // namespace corvane::services
