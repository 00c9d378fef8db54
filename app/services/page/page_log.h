#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// The history seed after a start or an absence ("corvane.history").
Q_DECLARE_LOGGING_CATEGORY(lcHistorySeed)
// Console lines of the command client ("corvane.command").
Q_DECLARE_LOGGING_CATEGORY(lcCommandConsole)
// The command client's failed posts, at severe level (its own named logger, "CommandService").
Q_DECLARE_LOGGING_CATEGORY(lcCommandService)
// The page service's lines (its own named logger, "SignalRPageService").
Q_DECLARE_LOGGING_CATEGORY(lcPageService)

}  // namespace corvane::services
