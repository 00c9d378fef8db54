/*
 * Defines the logging category that receives the floor plan saver's warnings.
 */
#include "services/floor/floor_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcPlanSaver, "corvane.floor.save")

}  // namespace corvane::services
