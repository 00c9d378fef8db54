/*
 * Defines the logging categories under which the alert services write their lines.
 */
#include "services/alerts/alerts_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcToast, "corvane.toast")
Q_LOGGING_CATEGORY(lcPrimer, "corvane.audio")
Q_LOGGING_CATEGORY(lcCarry, "corvane.carry")

}  // namespace corvane::services
