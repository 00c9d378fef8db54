/*
 * Defines the logging category that the transport writes its lines through.
 */
#include "services/lan/lan_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcLan, "corvane.lan")

}  // namespace corvane::services
