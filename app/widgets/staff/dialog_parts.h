#pragma once

// Small pieces the staff and timer dialogs share: their title, labels, notes
// and flat text buttons, in the theme of the screen that opened them.

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace corvane::widgets {

QLabel* dialogTitle(const QString& text, QWidget* parent);
QLabel* dialogLabel(const QString& text, const ui::AppTheme& theme, QWidget* parent);
QLabel* dialogNote(const QString& text, const ui::AppTheme& theme, QWidget* parent);
// A flat button whose label is drawn in `color` (both when enabled and not).
QPushButton* textButton(const QString& text, QWidget* parent);
void setTextButtonColor(QPushButton* button, const QColor& color);

}  // namespace corvane::widgets
