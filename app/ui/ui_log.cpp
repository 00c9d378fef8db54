/*
 * Defines the two logging categories; lcFocus starts at info level, which silences its debug
 * lines.
 */
#include "ui/ui_log.h"

namespace corvane::ui {

Q_LOGGING_CATEGORY(lcNavigator, "corvane.ui.navigator")
Q_LOGGING_CATEGORY(lcFocus, "corvane.ui.focus", QtInfoMsg)

}  // namespace corvane::ui
