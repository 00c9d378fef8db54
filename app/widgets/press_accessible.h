#pragma once

// What a screen reader sees of an AccessiblePress control: a button with the
// press action (and the focus action Qt gives every focusable widget), checkable
// and checked as a chip says.

#include <QAccessibleWidget>

namespace corvane::widgets {

class PressAccessible final : public QAccessibleWidget {
public:
    explicit PressAccessible(QWidget* widget);

    // The name: the widget's accessible name, else a Qt button's text.
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;
};

// Installs, once a process, the factory that gives each AccessiblePress control
// its PressAccessible.
void installPressAccessibility();

}  // namespace corvane::widgets
