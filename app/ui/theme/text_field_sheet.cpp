/*
 * Fills a QLineEdit style sheet with a theme's colours.
 */
#include "ui/theme/text_field_sheet.h"

namespace corvane::ui {

QString textFieldSheet(const AppTheme& theme) {
    const AppSurfaces& s = theme.surfaces();
    // name() writes #RRGGBB without alpha, so translucent colours would turn opaque. The single
    // arg() call fills both uses of %4.
    return QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
               " padding: 0 10px; lineedit-password-character: 8226;"
               " selection-background-color: %4; selection-color: white; }"
               "QLineEdit:focus { border: 2px solid %4; }"
               "QLineEdit:disabled { color: %5; }")
        .arg(s.panelTop.name(), s.text.name(), s.panelBorder.name(), theme.status().accent.name(), s.textMuted.name());
}

}  // namespace corvane::ui
