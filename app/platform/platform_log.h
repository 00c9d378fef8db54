#pragma once

#include <QLoggingCategory>

namespace corvane::platform {

// Work nobody awaits that failed ("corvane.task").
Q_DECLARE_LOGGING_CATEGORY(lcUnawaited)
// The network clock's readings ("corvane.nettime").
Q_DECLARE_LOGGING_CATEGORY(lcNetTime)
// The real-time hub connection ("corvane.hub").
Q_DECLARE_LOGGING_CATEGORY(lcHub)
// The keyring's answers (never the secrets) ("corvane.credentials").
Q_DECLARE_LOGGING_CATEGORY(lcCredentials)
// The preference file's reads and writes ("corvane.preferences").
Q_DECLARE_LOGGING_CATEGORY(lcPreferences)

}  // namespace corvane::platform
