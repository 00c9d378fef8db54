#include "screens/main/shell/main_log.h"

namespace corvane::screens {

Q_LOGGING_CATEGORY(lcMain, "corvane.ui.main")

}  // namespace corvane::screens
