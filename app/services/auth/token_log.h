#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// Token lines ("corvane.token"): refreshing and storing the session's tokens.
Q_DECLARE_LOGGING_CATEGORY(lcToken)

// The signed-in account's reads ("corvane.account").
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
// Sign-in steps ("corvane.signin").
Q_DECLARE_LOGGING_CATEGORY(lcSignIn)
// The authentication broker's answers ("corvane.auth").
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
}  // namespace corvane::services
