#pragma once

#include <QLoggingCategory>

namespace corvane::screens {

// The channels screen and what it stores ("corvane.ui.channels").
Q_DECLARE_LOGGING_CATEGORY(lcChannels)

}  // namespace corvane::screens
