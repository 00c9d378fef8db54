/*
 * Gives Qt's accessibility layer a button interface for widgets that implement AccessiblePress.
 * The factory answers for such widgets alone; the interface then reads the checked state from the
 * control and passes the press action on to it. Other actions go to QAccessibleWidget.
 */
#include "widgets/press_accessible.h"

#include "widgets/accessible_press.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace corvane::widgets {

namespace {

// Null for a null object, for one that is no widget and for a widget without AccessiblePress.
AccessiblePress* pressOf(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    return widget ? dynamic_cast<AccessiblePress*>(widget) : nullptr;
}

QAccessibleInterface* pressFactory(const QString&, QObject* object) {
    // Null leaves the object to Qt's other factories. Past this check it is known to be a widget,
    // so the static cast holds.
    if (!pressOf(object)) return nullptr;
    return new PressAccessible(static_cast<QWidget*>(object));
}

}  // namespace

PressAccessible::PressAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

QString PressAccessible::text(QAccessible::Text t) const {
    QString text = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !text.isEmpty()) return text;
    // The ampersand marks a shortcut letter and is not to be read out: "&Save" becomes "Save".
    if (auto* button = qobject_cast<QAbstractButton*>(object())) text = button->text().remove(QLatin1Char('&'));
    return text;
}

QAccessible::State PressAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    const AccessiblePress* press = pressOf(object());
    const std::optional<bool> checked = press ? press->accessibleChecked() : std::nullopt;
    // A control that answers no value is not made checkable here.
    if (checked) {
        state.checkable = true;
        state.checked = *checked;
    }
    return state;
}

QStringList PressAccessible::actionNames() const {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void PressAccessible::doAction(const QString& actionName) {
    if (actionName != pressAction()) return QAccessibleWidget::doAction(actionName);
    // The press may close what holds the control and so delete it.
    const QPointer<QWidget> target = widget();
    AccessiblePress* press = pressOf(target);
    if (press && target->isEnabled()) press->accessiblePress();
}

QStringList PressAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction()) return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

void installPressAccessibility() {
    // The static's initialiser runs once, so later calls do not install the factory again.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(pressFactory);
        return true;
    }();
}

}  // namespace corvane::widgets
