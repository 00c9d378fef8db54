/*
 * Defines the logging category that the activity code writes to.
 */
#include "services/activity/activity_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcActivity, "corvane.activity")

}  // namespace corvane::services
