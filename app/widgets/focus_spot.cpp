#include "widgets/focus_spot.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>

namespace corvane::widgets {

namespace {

QStringList pathOf(const QWidget* widget, const QWidget* root) {
    QStringList path{widget->objectName() + QLatin1Char('\x1f') + widget->accessibleName()};
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        if (!w->objectName().isEmpty()) path << w->objectName();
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
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (!root->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && inSight(w, root)) out << w;
        if (out.size() > 10000) break;  // a broken chain never loops for ever
    }
    return out;
}

}  // namespace

FocusSpot FocusSpot::inside(QWidget* root) {
    FocusSpot spot;
    QWidget* focus = QApplication::focusWidget();
    if (!root || !focus || !root->isAncestorOf(focus)) return spot;
    spot._path = pathOf(focus, root);
    spot._order = int(focusableIn(root).indexOf(focus));
    if (const auto* field = qobject_cast<QLineEdit*>(focus)) spot._cursor = field->cursorPosition();
    return spot;
}

void FocusSpot::restore(QWidget* root) const {
    if (!held() || !root) return;
    QWidget* now = QApplication::focusWidget();
    // Still on the same control (it outlived the rebuild): nothing to do.
    if (now && root->isAncestorOf(now) && inSight(now, root) && pathOf(now, root) == _path) return;
    const QList<QWidget*> controls = focusableIn(root);
    if (controls.isEmpty()) return;
    QWidget* target = nullptr;
    for (QWidget* w : controls)
        if (pathOf(w, root) == _path) {
            target = w;
            break;
        }
    if (!target) target = controls.at(std::clamp(_order, 0, int(controls.size()) - 1));
    target->setFocus(Qt::OtherFocusReason);
    if (auto* field = qobject_cast<QLineEdit*>(target); field && _cursor >= 0)
        field->setCursorPosition(std::min(_cursor, int(field->text().size())));
}

}  // namespace corvane::widgets
