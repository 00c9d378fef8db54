#pragma once

#include <QLoggingCategory>

namespace corvane::ui {

// The navigator's routes ("corvane.ui.navigator").
Q_DECLARE_LOGGING_CATEGORY(lcNavigator)
// Where the keyboard focus lands ("corvane.ui.focus", debug lines only: off unless asked).
Q_DECLARE_LOGGING_CATEGORY(lcFocus)

}  // namespace corvane::ui
