/*
 * Defines the setup screen's logging categories once, for every user of their declarations.
 */
#include "screens/setup/shell/setup_log.h"

namespace corvane::screens {

Q_LOGGING_CATEGORY(lcSetupScreen, "corvane.ui.setup")
Q_LOGGING_CATEGORY(lcSaveLoop, "corvane.ui.setup.save")
Q_LOGGING_CATEGORY(lcSetupBoard, "corvane.ui.setup.board")

}  // namespace corvane::screens
