#include "widgets/focus_spot.h"

#include "widgets/tab_chain.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>

namespace corvane::widgets {

namespace {

const QString kOpenerNoteName = QStringLiteral("focus-opener-note");

// What a part keeps of the control that opened it; gone with the part.
class FocusOpenerNote final : public QObject {
public:
    FocusOpenerNote(QWidget* part, QWidget* opener) : QObject(part), opener(opener) { setObjectName(kOpenerNoteName); }
    QPointer<QWidget> opener;
};

FocusOpenerNote* noteOf(const QWidget* part) {
    // Only this file names its notes so.
    return static_cast<FocusOpenerNote*>(part->findChild<QObject*>(kOpenerNoteName, Qt::FindDirectChildrenOnly));
}

QStringList pathOf(const QWidget* widget, const QWidget* root) {
    QStringList path{widget->objectName() + QLatin1Char('\x1f') + widget->accessibleName()};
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

QList<QWidget*> withNamePath(const QList<QWidget*>& controls, QWidget* root, const QStringList& namePath) {
    QList<QWidget*> out;
    for (QWidget* w : controls)
        if (namePathOf(pathOf(w, root)) == namePath) out << w;
    return out;
}

}  // namespace

void setFocusOpener(QWidget* part, QWidget* opener) {
    if (!part) return;
    if (FocusOpenerNote* note = noteOf(part))
        note->opener = opener;
    else
        new FocusOpenerNote(part, opener);
}

FocusSpot FocusSpot::inside(QWidget* root) {
    FocusSpot spot;
    QWidget* focus = QApplication::focusWidget();
    if (!root || !focus || !root->isAncestorOf(focus)) return spot;
    spot._path = pathOf(focus, root);
    const QList<QWidget*> controls = focusableIn(root);
    spot._uniqueName = !focus->objectName().isEmpty() &&
                       withNamePath(controls, root, namePathOf(spot._path)) == QList<QWidget*>{focus};
    for (const QWidget* w = focus; w && w != root; w = w->parentWidget())
        if (const FocusOpenerNote* note = noteOf(w); note && note->opener) {
            spot._opener = note->opener;
            break;
        }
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
    for (QWidget* w : controls)
        if (pathOf(w, root) == _path) {
            target = w;
            break;
        }
    // The one control of its name, its label changed ("Floor design" became "Locked").
    if (!target && _uniqueName) {
        const QList<QWidget*> named = withNamePath(controls, root, namePathOf(_path));
        if (named.size() == 1) target = named.first();
    }
    const bool sameControl = target != nullptr;
    if (!target && _opener && _opener->isEnabled() && inSight(_opener, nullptr)) target = _opener;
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
