#pragma once

#include <QLoggingCategory>

namespace corvane::screens {

// The main screen's lines ("corvane.ui.main"), for the root and every part.
Q_DECLARE_LOGGING_CATEGORY(lcMain)

}  // namespace corvane::screens
