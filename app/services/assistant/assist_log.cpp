/*
 * Defines the logging category that the assistant's requests write to.
 */
#include "services/assistant/assist_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcAssist, "corvane.assist")

}  // namespace corvane::services
