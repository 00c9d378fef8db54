#pragma once

#include <QLoggingCategory>

namespace corvane::screens {

// Start-up lines ("corvane.startup"): the app entry, the first paint and the hand-over.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
// The login screen's lines, under the logger name it has always had.
Q_DECLARE_LOGGING_CATEGORY(lcLogin)

// Sign-out ("corvane.signout").
Q_DECLARE_LOGGING_CATEGORY(lcSignOut)
// The boot screen's resume ("corvane.BootScreen").
Q_DECLARE_LOGGING_CATEGORY(lcBoot)
}  // namespace corvane::screens
