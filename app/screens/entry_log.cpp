#include "screens/entry_log.h"

namespace corvane::screens {

Q_LOGGING_CATEGORY(lcStartup, "corvane.startup")
Q_LOGGING_CATEGORY(lcLogin, "corvane.LoginScreen")

}  // namespace corvane::screens
