/*
 * Derives the stock widgets' palette from a theme in two steps. appThemeData picks a dark or light
 * scheme by the theme's pack and uses the base surface for the window, canvas, card and dialog
 * colours. palette() then maps that result onto QPalette roles.
 */
#include "ui/theme/app_theme_data.h"

namespace corvane::ui {

namespace {

// Takes only the base surface from the theme. Accent, error and text colours are fixed, so both
// dim packs share them, and outline stays unset, which palette() tests for.
ColorScheme darkScheme(const QColor& base) {
    ColorScheme s;
    s.dark = true;
    s.primary = QColor::fromRgba(0xFFBB86FC);
    s.onPrimary = Qt::black;
    s.secondary = QColor::fromRgba(0xFF03DAC6);
    s.onSecondary = Qt::black;
    s.error = QColor::fromRgba(0xFFCF6679);
    s.onError = Qt::black;
    s.surface = base;
    s.onSurface = Qt::white;
    s.background = QColor::fromRgba(0xFF121212);
    s.onBackground = Qt::white;
    return s;
}

}  // namespace

ColorScheme lightScheme(const AppTheme& theme, const QColor& base) {
    ColorScheme s;
    s.dark = false;
    s.primary = theme.status().accent;
    s.onPrimary = Qt::white;
    s.secondary = theme.status().accent;
    s.onSecondary = Qt::white;
    s.error = theme.status().danger;
    s.onError = Qt::white;
    s.surface = base;
    s.onSurface = theme.surfaces().text;
    s.outline = theme.surfaces().textMuted;
    s.inverseSurface = theme.surfaces().text;
    s.onInverseSurface = base;
    return s;
}

AppThemeData appThemeData(const AppTheme& theme) {
    const QColor base = theme.surfaces().base;
    AppThemeData data;
    data.scheme = theme.isDim() ? darkScheme(base) : lightScheme(theme, base);
    data.scaffoldBackground = base;
    data.canvas = base;
    data.card = base;
    data.dialogBackground = base;
    return data;
}

QPalette AppThemeData::palette() const {
    QPalette p;
    p.setColor(QPalette::Window, scaffoldBackground);
    p.setColor(QPalette::WindowText, scheme.onSurface);
    p.setColor(QPalette::Base, scheme.surface);
    p.setColor(QPalette::AlternateBase, canvas);
    p.setColor(QPalette::Text, scheme.onSurface);
    p.setColor(QPalette::Button, scheme.surface);
    p.setColor(QPalette::ButtonText, scheme.onSurface);
    p.setColor(QPalette::BrightText, scheme.error);
    p.setColor(QPalette::Highlight, scheme.primary);
    p.setColor(QPalette::HighlightedText, scheme.onPrimary);
    p.setColor(QPalette::Link, scheme.primary);
    p.setColor(QPalette::ToolTipBase, dialogBackground);
    p.setColor(QPalette::ToolTipText, scheme.onSurface);
    // With an outline, the placeholder is that colour as it is. Without one it starts as the text
    // colour and drops to 60 % opacity, so a dim pack gets translucent white.
    QColor placeholder = scheme.outline.value_or(scheme.onSurface);
    if (!scheme.outline) placeholder.setAlphaF(0.6f);
    p.setColor(QPalette::PlaceholderText, placeholder);
    return p;
}

}  // namespace corvane::ui
