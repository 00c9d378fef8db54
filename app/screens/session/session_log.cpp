/*
 * Defines the logging category that the session code writes to.
 */
#include "screens/session/session_log.h"

namespace corvane::screens {

Q_LOGGING_CATEGORY(lcSession, "corvane.session")

}  // namespace corvane::screens
