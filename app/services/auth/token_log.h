#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// Token lines ("corvane.token"): refreshing and storing the session's tokens.
Q_DECLARE_LOGGING_CATEGORY(lcToken)

}  // namespace corvane::services
