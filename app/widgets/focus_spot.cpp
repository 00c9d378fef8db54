#include "widgets/focus_spot.h"

#include "ui/focus_guard.h"
#include "widgets/tab_chain.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>

namespace corvane::widgets {

namespace {

QStringList pathOf(const QWidget* widget, const QWidget* root) {
    // A control that stands for something (a door, a reply) is that thing: rows
    // of one kind share their names and labels.
    const QString identity = ui::FocusGuard::identityOf(widget);
    QStringList path{identity.isEmpty() ? widget->objectName() + QLatin1Char('\x1f') + widget->accessibleName()
                                        : QStringLiteral("id\x1f") + identity};
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        if (!w->objectName().isEmpty()) path << w->objectName();
    return path;
}

// The path with the control's label left out.
QStringList namePathOf(QStringList path) {
    if (!path.isEmpty()) path.first() = path.first().section(QLatin1Char('\x1f'), 0, 0);
    return path;
}

// Shown now, or about to be: a widget a layout took in is shown on a later turn;
// one put away (hidden by hand) is not.
bool inSight(const QWidget* widget, const QWidget* root) {
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
    return true;
}

// The root's controls that take the focus by Tab, in tab order.
QList<QWidget*> focusableIn(QWidget* root) {
    QList<QWidget*> out;
    for (QWidget* w : tabStopsIn(root))
        if (w->isEnabled() && inSight(w, root)) out << w;
    return out;
}

QList<QWidget*> withPath(const QList<QWidget*>& controls, QWidget* root, const QStringList& path) {
    QList<QWidget*> out;
    for (QWidget* w : controls)
        if (pathOf(w, root) == path) out << w;
    return out;
}

QList<QWidget*> withNamePath(const QList<QWidget*>& controls, QWidget* root, const QStringList& namePath) {
    QList<QWidget*> out;
    for (QWidget* w : controls)
        if (namePathOf(pathOf(w, root)) == namePath) out << w;
    return out;
}

}  // namespace

FocusSpot FocusSpot::inside(QWidget* root) {
    FocusSpot spot;
    QWidget* focus = QApplication::focusWidget();
    if (!root || !focus || !root->isAncestorOf(focus)) return spot;
    spot._path = pathOf(focus, root);
    const QList<QWidget*> controls = focusableIn(root);
    spot._uniqueName = ui::FocusGuard::identityOf(focus).isEmpty() && !focus->objectName().isEmpty() &&
                       withNamePath(controls, root, namePathOf(spot._path)) == QList<QWidget*>{focus};
    spot._ancestors = ui::FocusGuard::ancestorsOf(focus);
    spot._ancestors.prepend(focus);
    if (const auto* field = qobject_cast<QLineEdit*>(focus)) {
        spot._text = field->text();
        spot._cursor = field->cursorPosition();
        spot._selectionStart = field->selectionStart();
        spot._selectionLength = field->selectionLength();
    }
    return spot;
}

void FocusSpot::restore(QWidget* root, QWidget* home) const {
    if (!held() || !root) return;
    QWidget* now = QApplication::focusWidget();
    // Still on the same control (it outlived the rebuild): nothing to do.
    if (now && root->isAncestorOf(now) && inSight(now, root) && pathOf(now, root) == _path) return;
    const QList<QWidget*> controls = focusableIn(root);
    QWidget* target = nullptr;
    // Found again only when one control stands for what it stood for.
    if (const QList<QWidget*> same = withPath(controls, root, _path); same.size() == 1) target = same.first();
    // The one control of its name, its label changed ("Floor design" became "Locked").
    if (!target && _uniqueName) {
        const QList<QWidget*> named = withNamePath(controls, root, namePathOf(_path));
        if (named.size() == 1) target = named.first();
    }
    const bool sameControl = target != nullptr;
    if (!target) target = ui::FocusGuard::namedHomeAlong(_ancestors);
    if (!target) target = home && inSight(home, nullptr) ? home : root;
    if (target != now) target->setFocus(Qt::OtherFocusReason);
    auto* field = qobject_cast<QLineEdit*>(target);
    if (!sameControl || !field || _cursor < 0) return;
    if (field->text() != _text) {
        field->setCursorPosition(std::min(_cursor, int(field->text().size())));
    } else if (_selectionLength > 0) {
        // The cursor stays at the end of the selection it was at.
        if (_cursor == _selectionStart)
            field->setSelection(_selectionStart + _selectionLength, -_selectionLength);
        else
            field->setSelection(_selectionStart, _selectionLength);
    } else {
        field->setCursorPosition(_cursor);
    }
}

}  // namespace corvane::widgets
