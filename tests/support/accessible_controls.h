#pragma once

// What a screen reader finds of a screen's controls: each Tab stop's role,
// name, actions and checked state as Qt's accessibility interfaces report
// them, the faults of those stops, and a press through the press action.

#include "widgets/floor/plan/floor_pane_parts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <string>

namespace corvane::testing {

inline QAccessibleInterface* accessibleOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

inline QString spokenName(QWidget* widget) {
    QAccessibleInterface* a = accessibleOf(widget);
    return a ? a->text(QAccessible::Name) : QString();
}

// Whether the control offers the press action.
inline bool pressable(QWidget* widget) {
    QAccessibleInterface* a = accessibleOf(widget);
    QAccessibleActionInterface* actions = a ? a->actionInterface() : nullptr;
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Whether a checkable control offers the toggle action: a check box's press.
inline bool toggleable(QWidget* widget) {
    QAccessibleInterface* a = accessibleOf(widget);
    QAccessibleActionInterface* actions = a ? a->actionInterface() : nullptr;
    return a && a->state().checkable && actions &&
           actions->actionNames().contains(QAccessibleActionInterface::toggleAction());
}

// Chosen or not when the control says it is checkable; none otherwise.
inline std::optional<bool> spokenChecked(QWidget* widget) {
    QAccessibleInterface* a = accessibleOf(widget);
    if (!a || !a->state().checkable) return std::nullopt;
    return bool(a->state().checked);
}

// Presses the control as a screen reader does.
inline void pressAccessibly(QWidget* widget) {
    QAccessibleInterface* a = accessibleOf(widget);
    if (a && a->actionInterface()) a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The controls the Tab key stops on under `root`: shown, enabled, taking Tab.
inline QList<QWidget*> tabStops(QWidget* root) {
    QList<QWidget*> stops;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) stops << w;
    return stops;
}

// A button a screen reader hears and presses (a check box or a radio button by its toggle).
inline bool heardAsButton(QWidget* widget) {
    QAccessibleInterface* a = accessibleOf(widget);
    if (!a) return false;
    const QAccessible::Role role = a->role();
    return (role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::RadioButton) &&
           (pressable(widget) || toggleable(widget));
}

// What a screen reader would miss, one line a fault: a Tab stop without a name
// in words, or named by a number ("Colour 3" says nothing of the colour); a
// pressable control that is no button or cannot be pressed (a check box is pressed
// by its toggle).
inline QStringList accessibilityFaults(QWidget* root) {
    static const QRegularExpression numbered(QStringLiteral("\\b(colou?r|swatch|item|option)\\s*\\d+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList faults;
    for (QWidget* w : tabStops(root)) {
        const QString what = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        const QString name = spokenName(w);
        if (!std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); }))
            faults << what + QStringLiteral(": no name in words (\"") + name + QStringLiteral("\")");
        if (numbered.match(name).hasMatch())
            faults << what + QStringLiteral(": named by a number (\"") + name + QStringLiteral("\")");
        const bool button = qobject_cast<QAbstractButton*>(w) || w->inherits("corvane::widgets::CorvButton") ||
                            w->inherits("corvane::widgets::room_list::TapSurface");
        if (!button) continue;
        const QAccessible::Role role = accessibleOf(w)->role();
        if (role != QAccessible::Button && role != QAccessible::CheckBox && role != QAccessible::RadioButton)
            faults << what + QStringLiteral(" ") + name + QStringLiteral(": role ") + QString::number(int(role));
        if (!pressable(w) && !toggleable(w))
            faults << what + QStringLiteral(" ") + name + QStringLiteral(": no press action");
    }
    return faults;
}

// Whether the control is drawn as the chosen one: a plan chip in the chosen style,
// or a control that puts its choice in its "selected" property or its description.
inline bool drawnChosen(const QWidget* widget) {
    const QVariant style = widget->property("paneStyle");
    return (style.isValid() && style.toInt() == int(widgets::floor::PaneStyle::selected)) ||
           widget->property("selected").toBool() || widget->accessibleDescription() == QStringLiteral("selected");
}

// The controls under `root` drawn as chosen that give a screen reader no checked
// state, one line each.
inline QStringList chosenWithoutCheckedState(QWidget* root) {
    QStringList faults;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root) && drawnChosen(w) && spokenChecked(w) != std::optional<bool>(true))
            faults << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
                          QStringLiteral(" \"") + spokenName(w) + QStringLiteral("\": drawn chosen, heard not chosen");
    return faults;
}

// What a screen reader misses where the focus starts or returns: empty when the place
// is named in words (a screen or a dialog itself by its name or its title), else why not.
inline std::string startPlaceFault(QWidget* place) {
    if (!place) return "the focus is on nothing";
    const QString name = spokenName(place);
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); })) return "";
    return (QString::fromLatin1(place->metaObject()->className()) + QLatin1Char(' ') + place->objectName() +
            QStringLiteral(": no name in words"))
        .toStdString();
}

// The faults one a line, empty when there are none.
inline std::string accessibilityFaultText(QWidget* root) {
    return accessibilityFaults(root).join(QLatin1Char('\n')).toStdString();
}

}  // namespace corvane::testing
