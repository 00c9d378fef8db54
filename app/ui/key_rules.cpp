/*
 * Swaps a plain Enter for Space on pressable widgets and makes Tab leave multi-line editors. The
 * constructor hooks the object into the whole application, so widget events pass through
 * eventFilter before their widget sees them. A key must pass isEnter, _inScope and pressedBySpace,
 * in that order, before it is replaced; other keys go on unchanged.
 */
#include "ui/key_rules.h"

#include "ui/focus_guard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace corvane::ui {

namespace {

bool isEnter(const QKeyEvent* key) {
    // The keypad's Enter carries KeypadModifier, so that bit is masked out first; Ctrl+Enter or
    // Shift+Enter still fails and keeps its own meaning.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

KeyRules::KeyRules(QWidget* scope) : QObject(scope), _scope(scope) { qApp->installEventFilter(this); }

KeyRules::~KeyRules() { qApp->removeEventFilter(this); }

bool KeyRules::activates(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

bool KeyRules::pressedBySpace(QWidget* control) {
    if (!control) return false;
    if (qobject_cast<QAbstractButton*>(control)) return true;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible) return false;
    const QAccessible::Role role = accessible->role();
    if (role != QAccessible::Button && role != QAccessible::CheckBox && role != QAccessible::RadioButton) return false;
    const QAccessibleActionInterface* actions = accessible->actionInterface();
    if (!actions) return false;
    const QStringList names = actions->actionNames();
    return names.contains(QAccessibleActionInterface::pressAction()) ||
           names.contains(QAccessibleActionInterface::toggleAction());
}

// _scope turns null once its widget is being destroyed, and from then on nothing counts as in
// scope.
bool KeyRules::_inScope(const QWidget* widget) const { return _scope && opensOver(widget, _scope->window()); }

bool KeyRules::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(key) || !_inScope(widget) || !pressedBySpace(widget)) return QObject::eventFilter(watched, event);
        // The same key as Space, down and up, held or not.
        QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat(),
                        ushort(key->count()));
        // This Space passes through the same filter again, but isEnter turns it down, so it
        // reaches the widget and does not loop.
        QCoreApplication::sendEvent(widget, &space);
        return true;
    }
    // Set at each focus-in, so editors created later are covered too; the event itself still goes
    // on to the editor.
    if (type == QEvent::FocusIn && _inScope(widget)) {
        if (auto* text = qobject_cast<QTextEdit*>(widget))
            text->setTabChangesFocus(true);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            plain->setTabChangesFocus(true);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane::ui
