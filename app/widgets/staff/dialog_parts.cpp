/*
 * Builds the small widgets the staff dialogs are put together from. Each builder creates its
 * widget under the given parent, which then owns it, and sets its text style. Labels and notes
 * also take a colour from the passed theme through setTextColor, while a text button gets its
 * colour in a separate call.
 */
#include "widgets/staff/dialog_parts.h"

#include "ui/theme/text_styles.h"

#include <QLabel>
#include <QPushButton>

namespace corvane::widgets {

namespace {

// Sets both text roles, since a QLabel draws with WindowText and a QPushButton with ButtonText.
// Covering all three groups keeps the colour when the window loses focus or the widget is
// disabled.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette palette = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    w->setPalette(palette);
}

}  // namespace

QLabel* dialogTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    ui::setTextStyle(label, ui::TextStyle::dialogTitle);
    label->setWordWrap(true);
    return label;
}

QLabel* dialogLabel(const QString& text, const ui::AppTheme& theme, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    ui::setTextStyle(label, ui::TextStyle::meta, QFont::DemiBold);
    setTextColor(label, theme.surfaces().textSecondary);
    return label;
}

QLabel* dialogNote(const QString& text, const ui::AppTheme& theme, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    ui::setTextStyle(label, ui::TextStyle::small);
    label->setWordWrap(true);
    setTextColor(label, theme.surfaces().textMuted);
    return label;
}

// Keeps the default text colour until setTextButtonColor is called.
QPushButton* textButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    ui::setTextStyle(button, ui::TextStyle::lead, QFont::DemiBold);
    button->setMinimumSize(88, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void setTextButtonColor(QPushButton* button, const QColor& color) { setTextColor(button, color); }

}  // namespace corvane::widgets
