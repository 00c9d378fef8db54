#pragma once

#include <QLoggingCategory>

namespace corvane::ui {

// The navigator's routes ("corvane.ui.navigator").
Q_DECLARE_LOGGING_CATEGORY(lcNavigator)

}  // namespace corvane::ui
