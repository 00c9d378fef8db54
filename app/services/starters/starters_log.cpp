/*
 * Gives the starter logging category its single definition for the linker.
 */
#include "services/starters/starters_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcStarter, "corvane.starter")

}  // namespace corvane::services
