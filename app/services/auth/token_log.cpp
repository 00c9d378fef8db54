/*
 * Holds the definitions behind the logging categories that the header only declares.
 */
#include "services/auth/token_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcToken, "corvane.token")

Q_LOGGING_CATEGORY(lcAccount, "corvane.account")
Q_LOGGING_CATEGORY(lcSignIn, "corvane.signin")
Q_LOGGING_CATEGORY(lcAuth, "corvane.auth")
}  // namespace corvane::services
