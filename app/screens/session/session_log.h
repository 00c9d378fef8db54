#pragma once

#include <QLoggingCategory>

namespace corvane::screens {

// Session lines ("corvane.session"): building, hooking up and handing over a session.
Q_DECLARE_LOGGING_CATEGORY(lcSession)

}  // namespace corvane::screens
