/*
 * Defines the logging categories declared in the header, giving each one a single definition for
 * the whole program.
 */
#include "screens/main/shell/main_log.h"

namespace corvane::screens {

Q_LOGGING_CATEGORY(lcMain, "corvane.ui.main")

Q_LOGGING_CATEGORY(lcDesktop, "corvane.ui.desktop")
Q_LOGGING_CATEGORY(lcHosting, "corvane.ui.floor")
Q_LOGGING_CATEGORY(lcViews, "corvane.ui.views")
Q_LOGGING_CATEGORY(lcRoomActions, "corvane.main.rooms")
}  // namespace corvane::screens
