#include "ui/ui_log.h"

namespace corvane::ui {

Q_LOGGING_CATEGORY(lcNavigator, "corvane.ui.navigator")

}  // namespace corvane::ui
