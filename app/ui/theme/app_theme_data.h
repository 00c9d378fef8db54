#pragma once

// The toolkit's base theme made from an AppTheme: a colour scheme and the
// surface colours, mapped onto a QPalette for the stock widgets.

#include "ui/theme/app_theme.h"

#include <QPalette>

#include <optional>

namespace corvane::ui {

struct ColorScheme {
    bool dark = true;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    std::optional<QColor> background;  // dark schemes only
    std::optional<QColor> onBackground;
    std::optional<QColor> outline;  // light schemes only
    std::optional<QColor> inverseSurface;
    std::optional<QColor> onInverseSurface;
};

struct AppThemeData {
    ColorScheme scheme;
    QColor scaffoldBackground;
    QColor canvas;
    QColor card;
    QColor dialogBackground;

    QPalette palette() const;
};

AppThemeData appThemeData(const AppTheme& theme);
// The scheme of a daylight pack over the given base colour.
ColorScheme lightScheme(const AppTheme& theme, const QColor& base);

}  // namespace corvane::ui
