/*
 * Defines the logging category that the board code writes its messages to.
 */
#include "services/boards/boards_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcBoards, "corvane.boards")

}  // namespace corvane::services
