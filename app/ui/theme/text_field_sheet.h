#pragma once

// The look of the app's text fields: filled in the panel colour with the
// theme's border, an accent border and selection while focused.

#include "ui/theme/app_theme.h"

#include <QString>

namespace corvane::ui {

// A style sheet for one QLineEdit. It goes on each field alone: a sheet on a
// whole screen would override every label's palette.
QString textFieldSheet(const AppTheme& theme);

}  // namespace corvane::ui
