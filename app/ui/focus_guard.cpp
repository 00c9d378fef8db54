#include "ui/focus_guard.h"

#include "ui/key_rules.h"
#include "ui/navigator.h"
#include "ui/ui_log.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace corvane::ui {

namespace {

const QString kHomeNoteName = QStringLiteral("focus-home-note");
constexpr const char* kActingProperty = "corvaneActing";
constexpr const char* kIdentityProperty = "corvaneIdentity";
constexpr const char* kHoldingProperty = "corvaneHolding";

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

// Where a key presses nothing the user did not choose: a control that does not act,
// or a screen or window itself.
bool canRest(const QWidget* widget) {
    return widget && (canTakeFocus(widget) || ((widget->isWindow() || isScreen(widget)) && widget->isEnabled() &&
                                               widget->isVisible() && !FocusGuard::isActing(widget)));
}

// A window of its own opened over another (a dialog), not a popup list or a tip.
bool isDialogWindow(const QWidget* widget) {
    if (!widget->isWindow() || !widget->parentWidget()) return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Dialog || type == Qt::Sheet || type == Qt::Window || type == Qt::Tool;
}

// A field that already holds words (a name to change): Space, Enter there would hand
// them in again, unasked.
bool holdsWords(const QWidget* widget) {
    const auto* field = qobject_cast<const QLineEdit*>(widget);
    return field && !field->text().isEmpty();
}

}  // namespace

bool opensOver(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == window) return true;
    return false;
}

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

void FocusGuard::setHolding(QWidget* part, bool holding) {
    if (part) part->setProperty(kHoldingProperty, holding);
}

bool FocusGuard::isHolding(const QWidget* part) { return part && part->property(kHoldingProperty).toBool(); }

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

QWidget* FocusGuard::startOf(QWidget* screenOrDialog) {
    if (!screenOrDialog) return nullptr;
    if (const FocusHomeNote* note = noteOf(screenOrDialog); note && note->find)
        if (QWidget* home = note->find(); canTakeFocus(home)) return home;
    return screenOrDialog;
}

QWidget* FocusGuard::fallbackAlong(const QList<QPointer<QWidget>>& ancestors) {
    for (const QPointer<QWidget>& part : ancestors) {
        if (!part) continue;
        if (const FocusHomeNote* note = noteOf(part); note && note->find)
            if (QWidget* home = note->find(); canTakeFocus(home)) return home;
        // The screen or dialog itself: a key there presses nothing. One put away has
        // left (a route covered it): the focus is not this guard's to place then.
        const bool shown = part->isEnabled() && part->isVisible();
        if (isScreen(part)) return shown ? part.data() : nullptr;
        if (part->isWindow()) {
            if (!shown) return nullptr;
            // A part laid over the whole window (a sheet): the screen on top takes it.
            if (!qobject_cast<const QDialog*>(part.data()))
                if (const auto* navigator = part->findChild<Navigator*>(); navigator && navigator->current())
                    return startOf(navigator->current());
            return part;
        }
        if (qobject_cast<const Navigator*>(part.data())) return nullptr;
    }
    return nullptr;
}

FocusGuard::Spot FocusGuard::_spotOf(QWidget* control) { return {control, ancestorsOf(control)}; }

FocusGuard::Spot* FocusGuard::_find(Spots& spots, const QWidget* key) {
    spots.erase(std::remove_if(spots.begin(), spots.end(), [](const auto& entry) { return entry.first.isNull(); }),
                spots.end());
    const auto at =
        std::find_if(spots.begin(), spots.end(), [key](const auto& entry) { return entry.first.data() == key; });
    return at == spots.end() ? nullptr : &at->second;
}

void FocusGuard::_keep(Spots& spots, QWidget* key, Spot spot) {
    if (Spot* kept = _find(spots, key))
        *kept = std::move(spot);
    else
        spots.emplace_back(key, std::move(spot));
}

QWidget* FocusGuard::_placeFor(const Spot& spot, QWidget* root) const {
    if (canRest(spot.control)) return spot.control;
    if (QWidget* home = fallbackAlong(spot.ancestors)) return home;
    return root ? startOf(root) : nullptr;
}

QWidget* FocusGuard::_screenStart() const {
    const auto* navigator = qobject_cast<const Navigator*>(_scope.data());
    return navigator ? startOf(navigator->current()) : nullptr;
}

QWidget* FocusGuard::_holderOf(const QWidget* window) {
    _holders.removeAll(nullptr);
    for (const QPointer<QWidget>& holder : std::as_const(_holders))
        if (holder->window() == window && holder->isVisible() && holder->isEnabled() && isHolding(holder))
            return holder;
    return nullptr;
}

void FocusGuard::_holderShown(QWidget* holder) {
    if (!_inScope(holder)) return;
    if (!_holders.contains(holder)) _holders.append(holder);
    // Whatever screen or dialog had the focus, a key now goes to what holds the window.
    _place(startOf(holder));
}

void FocusGuard::_place(QWidget* place) {
    if (!place) return;
    if (QWidget* holder = _holderOf(place->window()); holder && place != holder && !holder->isAncestorOf(place))
        place = startOf(holder);
    // Noted first: an active window's focus event finds it expected.
    _keep(_windows, place->window(), _spotOf(place));
    if (QApplication::focusWidget() != place) place->setFocus(Qt::OtherFocusReason);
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

void FocusGuard::_noteInput(QWidget* widget, QEvent* event) {
    if (!_inScope(widget)) return;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) return;
        _pressed = KeyRules::activates(key->key()) ? widget : nullptr;
        return;
    }
    // A click lands on the part under the pointer; the control is the one that takes clicks.
    QWidget* control = widget;
    while (control && !(control->focusPolicy() & Qt::ClickFocus) && !control->isWindow())
        control = control->parentWidget();
    _pressed = control && !control->isWindow() ? control : widget;
}

void FocusGuard::_markOpener(const QWidget* within) {
    // What the last press went to opened what shows now: it opens, and is no place to rest.
    if (_pressed && within && (_pressed == within || within->isAncestorOf(_pressed))) setActing(_pressed);
}

void FocusGuard::screenCovered(QWidget* screen) {
    if (!screen) return;
    _markOpener(screen);
    QWidget* focus = screen->window()->focusWidget();
    _keep(_covered, screen, focus && (focus == screen || screen->isAncestorOf(focus)) ? _spotOf(focus) : Spot{});
}

void FocusGuard::screenEntered(QWidget* screen) { _place(startOf(screen)); }

void FocusGuard::screenRevealed(QWidget* screen) {
    if (!screen) return;
    const Spot* noted = _find(_covered, screen);
    const Spot spot = noted ? *noted : Spot{};
    _place(_placeFor(spot, screen));
}

void FocusGuard::_opened(QWidget* window) {
    if (!_scope || window == _scope->window() || !isDialogWindow(window) || !_inScope(window)) return;
    QWidget* below = window->parentWidget()->window();
    _markOpener(below);
    // Where the focus was under it: where it goes back once this closes.
    QWidget* was = below->focusWidget();
    _keep(_covered, window, was ? _spotOf(was) : Spot{});
    // The control the dialog gave the focus, while it does not act and holds no words to
    // hand in; else its start. Qt would start on its first stop: one key there would press it.
    QWidget* given = window->focusWidget();
    _place(given && given != window && canRest(given) && !holdsWords(given) ? given : startOf(window));
}

void FocusGuard::_closed(QWidget* window) {
    if (!_scope || window == _scope->window() || !isDialogWindow(window)) return;
    const Spot* noted = _find(_covered, window);
    if (!noted) return;
    const Spot spot = *noted;
    _keep(_covered, window, {});
    QWidget* below = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!below || !below->isVisible()) return;
    // Set even while the window below is not active yet: it takes the focus from there
    // once the window manager activates it.
    _place(_placeFor(spot, below == _scope->window() ? _screenStart() : below));
}

bool FocusGuard::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::Show:
            if (widget->isWindow() && !event->spontaneous())
                _opened(widget);
            else if (isHolding(widget))
                _holderShown(widget);
            else
                _shownAgain(widget);
            break;
        case QEvent::ParentChange:
            if (widget == _hidden.control) _hidden.moved = true;
            break;
        case QEvent::Hide:
            if (widget->isWindow() && !event->spontaneous()) _closed(widget);
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress: _noteInput(widget, event); break;
        case QEvent::FocusIn: _focusIn(widget, static_cast<QFocusEvent*>(event)); break;
        case QEvent::FocusOut: _lost(widget, static_cast<QFocusEvent*>(event)); break;
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusGuard::_focusIn(QWidget* widget, QFocusEvent* event) {
    if (widget != QApplication::focusWidget() || !_inScope(widget)) return;
    QWidget* window = widget->window();
    if (QWidget* holder = _holderOf(window); holder && widget != holder && !holder->isAncestorOf(widget)) {
        // Nothing under the part holding the window takes a key.
        _place(startOf(holder));
        return;
    }
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        // The window is active again (a dialog or a popup closed, the window manager gave
        // it back): it gets the place noted, not the stop Qt picks for a control gone meanwhile.
        const Spot* noted = _find(_windows, window);
        if (!noted || noted->control != widget) {
            const Spot spot = noted ? *noted : Spot{};
            QWidget* place = _placeFor(spot, window == _scope->window() ? _screenStart() : window);
            if (place && place != widget) {
                _place(place);
                return;
            }
        }
    }
    _focused = widget;
    _ancestors = ancestorsOf(widget);
    _keep(_windows, window, {widget, _ancestors});
    // A keyboard walk through the running program follows these lines.
    qCDebug(lcFocus).noquote() << "[Focus] on" << widget->metaObject()->className() << widget->objectName()
                               << widget->accessibleName();
}

void FocusGuard::_noteHidden(QWidget* control, QWidget* place) {
    _hidden = {control, place, false};
    // Hidden beyond this turn, it has gone: the place stays.
    const QPointer<QWidget> weak(control);
    QTimer::singleShot(0, this, [this, weak] {
        if (_hidden.control == weak) _hidden = {};
    });
}

void FocusGuard::_shownAgain(QWidget* widget) {
    QWidget* control = _hidden.control;
    if (!control || !_hidden.moved || (widget != control && !widget->isAncestorOf(control))) return;
    if (!control->isVisible()) return;
    const Hidden hidden = std::exchange(_hidden, {});
    // Unless the focus went on from where it fell meanwhile.
    if (!control->isEnabled() || control->window()->focusWidget() != hidden.fell) return;
    _place(control);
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
        if (!control->isVisible()) _noteHidden(control, home ? home : now);
        return;
    }
    // Hidden with no next control to take the focus: it may only be moving (Qt hides a control it moves).
    if (!now && !control->isVisible() && _inScope(control)) _noteHidden(control, nullptr);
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
