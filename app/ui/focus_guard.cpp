#include "ui/focus_guard.h"

#include "ui/navigator.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

#include <utility>

namespace corvane::ui {

namespace {

const QString kHomeNoteName = QStringLiteral("focus-home-note");
constexpr const char* kActingProperty = "corvaneActing";
constexpr const char* kIdentityProperty = "corvaneIdentity";

// What a part keeps of the place its focus goes back to; gone with the part.
class FocusHomeNote final : public QObject {
public:
    FocusHomeNote(QWidget* part, std::function<QWidget*()> find) : QObject(part), find(std::move(find)) {
        setObjectName(kHomeNoteName);
    }
    std::function<QWidget*()> find;
};

FocusHomeNote* noteOf(const QWidget* part) {
    // Only this file names its notes so.
    return static_cast<FocusHomeNote*>(part->findChild<QObject*>(kHomeNoteName, Qt::FindDirectChildrenOnly));
}

// Shown now (Qt keeps the focus off a control that is not shown yet and gives it to
// the next one meanwhile), and one the keyboard may reach.
bool canTakeFocus(const QWidget* widget) {
    return widget && widget->isEnabled() && widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus) &&
           !FocusGuard::isActing(widget);
}

bool isScreen(const QWidget* widget) { return qobject_cast<const Navigator*>(widget->parentWidget()) != nullptr; }

// The window that `widget`'s window was opened over, and so on down to the main one.
bool opensOver(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == window) return true;
    return false;
}

}  // namespace

FocusGuard::FocusGuard(QWidget* scope) : QObject(scope), _scope(scope) { qApp->installEventFilter(this); }

FocusGuard::~FocusGuard() { qApp->removeEventFilter(this); }

void FocusGuard::setHome(QWidget* part, QWidget* home) {
    const QPointer<QWidget> weak(home);
    setHome(part, [weak]() -> QWidget* { return weak.data(); });
}

void FocusGuard::setHome(QWidget* part, std::function<QWidget*()> findHome) {
    if (!part) return;
    if (FocusHomeNote* note = noteOf(part))
        note->find = std::move(findHome);
    else
        new FocusHomeNote(part, std::move(findHome));
}

void FocusGuard::setActing(QWidget* control, bool acting) {
    if (control) control->setProperty(kActingProperty, acting);
}

bool FocusGuard::isActing(const QWidget* control) { return control && control->property(kActingProperty).toBool(); }

void FocusGuard::setIdentity(QWidget* control, const QString& identity) {
    if (control) control->setProperty(kIdentityProperty, identity);
}

QString FocusGuard::identityOf(const QWidget* control) {
    return control ? control->property(kIdentityProperty).toString() : QString();
}

QList<QPointer<QWidget>> FocusGuard::ancestorsOf(const QWidget* control) {
    QList<QPointer<QWidget>> out;
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->isWindow() ? nullptr : w->parentWidget())
        out << w;
    return out;
}

QWidget* FocusGuard::namedHomeAlong(const QList<QPointer<QWidget>>& ancestors) {
    for (const QPointer<QWidget>& part : ancestors)
        if (part)
            if (const FocusHomeNote* note = noteOf(part); note && note->find)
                if (QWidget* home = note->find(); canTakeFocus(home)) return home;
    return nullptr;
}

QWidget* FocusGuard::fallbackAlong(const QList<QPointer<QWidget>>& ancestors) {
    for (const QPointer<QWidget>& part : ancestors) {
        if (!part) continue;
        if (const FocusHomeNote* note = noteOf(part); note && note->find)
            if (QWidget* home = note->find(); canTakeFocus(home)) return home;
        // The screen or dialog itself: a key there presses nothing. One put away has
        // left (a route covered it): the focus is not this guard's to place then.
        if (part->isWindow() || isScreen(part)) return part->isEnabled() && part->isVisible() ? part.data() : nullptr;
        if (qobject_cast<const Navigator*>(part.data())) return nullptr;
    }
    return nullptr;
}

void FocusGuard::_homeOnceRebuilt(const QList<QPointer<QWidget>>& ancestors, QWidget* placed) {
    // A part that hid its controls to build them again names a home among the new
    // ones; they are shown a turn after they were laid out, so the look is two turns on.
    const QPointer<QWidget> weak(placed);
    QTimer::singleShot(0, this, [this, ancestors, weak] {
        QTimer::singleShot(0, this, [ancestors, weak] {
            if (!weak || QApplication::focusWidget() != weak) return;
            if (QWidget* home = namedHomeAlong(ancestors)) home->setFocus(Qt::OtherFocusReason);
        });
    });
}

bool FocusGuard::_inScope(const QWidget* widget) const { return _scope && opensOver(widget, _scope->window()); }

void FocusGuard::_opened(QWidget* window) {
    if (window == _scope->window() || window->focusWidget() || !_inScope(window)) return;
    // Qt starts a window's focus on its first stop: one key there would press it.
    QWidget* first = window->nextInFocusChain();
    while (first != window &&
           !(first->isVisibleTo(window) && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus)))
        first = first->nextInFocusChain();
    if (first == window || !isActing(first)) return;
    QWidget* home = namedHomeAlong({QPointer<QWidget>(window)});
    (home ? home : window)->setFocus(Qt::OtherFocusReason);
}

bool FocusGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        _opened(static_cast<QWidget*>(watched));
    if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::FocusIn) {
        if (widget == QApplication::focusWidget() && _inScope(widget)) {
            _focused = widget;
            _ancestors = ancestorsOf(widget);
        }
    } else {
        _lost(widget, static_cast<QFocusEvent*>(event));
    }
    return QObject::eventFilter(watched, event);
}

void FocusGuard::_lost(QWidget* control, QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    QWidget* now = QApplication::focusWidget();
    if (now == control) return;
    const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if (tabbed && (!control->isEnabled() || !control->isVisible())) {
        // Qt moved the focus off a control that was hidden or disabled, to the next
        // one in the window; that one has not taken it in yet, so one move here.
        if (!_inScope(control)) return;
        // The control itself may be the part that named its home (a sheet that had the focus).
        QList<QPointer<QWidget>> ancestors = ancestorsOf(control);
        ancestors.prepend(control);
        QWidget* home = fallbackAlong(ancestors);
        if (home && home != now) home->setFocus(Qt::OtherFocusReason);
        if (home && !namedHomeAlong(ancestors)) _homeOnceRebuilt(ancestors, home);
        return;
    }
    if (now || reason != Qt::OtherFocusReason || _focused.data() != control || _ancestors.isEmpty()) return;
    // The focus is on nothing: its control was deleted (or let it go). What it was
    // in may be going with it; the place is chosen once the deletion is over.
    const QList<QPointer<QWidget>> ancestors = std::exchange(_ancestors, {});
    if (!_inScope(ancestors.constLast())) return;
    QTimer::singleShot(0, this, [ancestors] {
        if (QApplication::focusWidget()) return;
        if (QWidget* home = fallbackAlong(ancestors)) home->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace corvane::ui
