/*
 * Defines the logging categories that the header declares, each under its own dotted name.
 */
#include "screens/entry_log.h"

namespace corvane::screens {

Q_LOGGING_CATEGORY(lcStartup, "corvane.startup")
Q_LOGGING_CATEGORY(lcLogin, "corvane.LoginScreen")

Q_LOGGING_CATEGORY(lcSignOut, "corvane.signout")
Q_LOGGING_CATEGORY(lcBoot, "corvane.BootScreen")
}  // namespace corvane::screens
