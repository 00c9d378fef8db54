#include "services/auth/token_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcToken, "corvane.token")

}  // namespace corvane::services
