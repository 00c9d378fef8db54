/*
 * Defines the four logging categories declared in the header, so each has one definition for the
 * linker.
 */
#include "services/page/page_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcHistorySeed, "corvane.history")
Q_LOGGING_CATEGORY(lcCommandConsole, "corvane.command")
Q_LOGGING_CATEGORY(lcCommandService, "CommandService")
Q_LOGGING_CATEGORY(lcPageService, "SignalRPageService")

}  // namespace corvane::services
