#pragma once

// The colour packs a theme is built from, one constant theme per pack.

#include "models/layout/packs.h"

namespace corvane::ui {

class AppTheme;
struct AppMarks;

// The constant theme of a pack; the same object on every call.
const AppTheme& themeFor(models::ThemePack pack);
// The fallback theme.
const AppTheme& classicDimTheme();
// The colours every pack shares, for code that has no theme at hand.
const AppMarks& sharedMarks();

}  // namespace corvane::ui
