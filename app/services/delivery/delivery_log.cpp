/*
 * Defines the logging category that the delivery code writes under.
 */
#include "services/delivery/delivery_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcDelivery, "corvane.delivery")

}  // namespace corvane::services
