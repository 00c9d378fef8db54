#pragma once

#include <QLoggingCategory>

namespace corvane::platform {

// The alert player's outputs and sound server: lost, back, failing ("corvane.sound").
Q_DECLARE_LOGGING_CATEGORY(lcSound)

}  // namespace corvane::platform
