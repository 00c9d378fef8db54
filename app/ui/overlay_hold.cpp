/*
 * Tracks which screens hold the window and which linger, and closes popups and dialogs that open
 * from the window while it is held. Both lists keep weak pointers, and each change to them ends in
 * _update or _updateLingering, which work out one flag from the list and signal only when it
 * flips. The navigator reports screens through screenEntered and screenLeft, and a screen that has
 * left can claim neither state until it enters again. whenFree builds on the two signals to let a
 * coroutine wait for the release.
 */
#include "ui/overlay_hold.h"

#include "ui/navigator.h"
#include "ui/ui_log.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace corvane::ui {
namespace {

// Turns "the hold let go", "the hold went" and "the waiter went" into one answer, on
// a later turn than the release, so nothing opens inside the holder's own change.
class FreeWatch final : public QObject {
    Q_OBJECT
public:
    // A watch serves a single wait. Its timers have the watch as context, so deleting it also
    // cancels an answer still queued; the loss of the hold or the waiter is answered at once.
    FreeWatch(OverlayHold* hold, QObject* waiter) {
        connect(hold, &OverlayHold::heldChanged, this, [this](bool held) {
            if (!held) QTimer::singleShot(0, this, [this] { emit done(true); });
        });
        // The waiter looks again whether it still waits.
        connect(hold, &OverlayHold::lingeringChanged, this, [this](bool lingering) {
            if (!lingering) QTimer::singleShot(0, this, [this] { emit done(true); });
        });
        connect(hold, &QObject::destroyed, this, [this] { emit done(false); });
        connect(waiter, &QObject::destroyed, this, [this] { emit done(false); });
    }
signals:
    void done(bool free);
};

}  // namespace

// Climbs through parents across window borders, so a dialog counts through the widget it was
// opened from. The window itself counts as well, and a null widget does not.
bool OverlayHold::openedFrom(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == window) return true;
    return false;
}

OverlayHold::OverlayHold(QWidget* anchor) : QObject(anchor), _anchor(anchor) {
    setObjectName(QStringLiteral("overlay-hold"));
}

OverlayHold::~OverlayHold() {
    if (_held && qApp) qApp->removeEventFilter(this);
}

OverlayHold* OverlayHold::of(const QWidget* widget) {
    if (!widget) return nullptr;
    if (Navigator* navigator = Navigator::of(widget)) return navigator->overlayHold();
    // A widget above the navigator, such as its window, has none among its parents, so the search
    // turns to its children.
    const auto* inside = widget->findChild<Navigator*>();
    return inside ? inside->overlayHold() : nullptr;
}

bool OverlayHold::setHolding(QWidget* screen, bool holding) {
    if (holding && hasLeft(screen)) {
        // On its way out: holding now would keep the next screen out and end with its deletion.
        qCWarning(lcNavigator).noquote() << "[Navigator] hold refused: the screen has left the stack.";
        // Goes on rather than returning, so an older claim of this screen is still removed below.
        holding = false;
    }
    // Removing first keeps a screen in the list at most once, however often it asks, and sweeps
    // out deleted ones.
    _holders.removeIf([screen](const QPointer<QWidget>& w) { return !w || w == screen; });
    if (screen && holding) {
        _holders.append(screen);
        // The weak pointer is already null when destroyed arrives, so _update no longer counts the
        // screen and a deleted holder cannot keep the window held.
        connect(screen, &QObject::destroyed, this, &OverlayHold::_update, Qt::UniqueConnection);
    }
    _update();
    return holding && screen;
}

void OverlayHold::setLingering(QWidget* screen, bool lingering) {
    _lingerers.removeIf([screen](const QPointer<QWidget>& w) { return !w || w == screen; });
    if (screen && lingering && !hasLeft(screen)) {
        _lingerers.append(screen);
        connect(screen, &QObject::destroyed, this, &OverlayHold::_updateLingering, Qt::UniqueConnection);
    }
    _updateLingering();
}

void OverlayHold::screenLeft(QWidget* screen) {
    if (!screen) return;
    _left.removeIf([](const QPointer<QWidget>& w) { return !w; });
    // Marked before its claims are dropped: a listener to heldChanged that asks again for this
    // screen is then refused.
    if (!hasLeft(screen)) _left.append(screen);
    setHolding(screen, false);
    setLingering(screen, false);
}

void OverlayHold::screenEntered(QWidget* screen) {
    _left.removeIf([screen](const QPointer<QWidget>& w) { return !w || w == screen; });
}

bool OverlayHold::hasLeft(const QWidget* screen) const {
    return screen &&
           std::any_of(_left.cbegin(), _left.cend(), [screen](const QPointer<QWidget>& w) { return w && w == screen; });
}

bool OverlayHold::lingering() const {
    return std::any_of(_lingerers.cbegin(), _lingerers.cend(), [](const QPointer<QWidget>& w) { return !w.isNull(); });
}

void OverlayHold::_updateLingering() {
    const bool now = lingering();
    if (now == _lingering) return;
    _lingering = now;
    emit lingeringChanged(now);
}

bool OverlayHold::holds(const QWidget* screen) const {
    return screen && std::any_of(_holders.cbegin(), _holders.cend(),
                                 [screen](const QPointer<QWidget>& w) { return w && w == screen; });
}

void OverlayHold::_update() {
    const bool held =
        std::any_of(_holders.cbegin(), _holders.cend(), [](const QPointer<QWidget>& w) { return !w.isNull(); });
    // With two holders, the departure of one leaves the flag true, and nobody is told.
    if (held == _held) return;
    _held = held;
    // Counts the times the window became held, not the screens: a second holder joining does not
    // add to it.
    if (held) ++_holds;
    // Strays are watched only while held: every show of the application passes here then.
    if (held)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    emit heldChanged(held);
}

QCoro::Task<bool> OverlayHold::whenFree(QPointer<OverlayHold> hold, QPointer<QObject> waiter, Linger linger) {
    const auto waits = [&hold, linger] {
        return hold && (hold->held() || (linger == Linger::waitToo && hold->lingering()));
    };
    // Checked again after each answer, because another screen may have taken the hold between the
    // release and this later turn, or a lingerer may remain.
    while (waits()) {
        if (!waiter) co_return false;
        auto watch = std::make_unique<FreeWatch>(hold.data(), waiter.data());
        const bool free = co_await qCoro(watch.get(), &FreeWatch::done);
        if (!free) co_return false;
    }
    co_return !waiter.isNull();
}

bool OverlayHold::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !_held || !_anchor) return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* window = _anchor->window();
    // The window has to be excluded by name, since openedFrom accepts it too.
    if (!widget || !widget->isWindow() || widget == window || !openedFrom(widget, window))
        return QObject::eventFilter(watched, event);
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Popup && type != Qt::Dialog && type != Qt::Sheet) return QObject::eventFilter(watched, event);
    // Closed on the next turn: a popup closed inside its own show event would still open.
    QTimer::singleShot(0, widget, [widget] {
        // A dialog is rejected so that its caller gets an answer. The widget is the timer's
        // context, so nothing runs if it is deleted before then.
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    });
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane::ui

#include "overlay_hold.moc"
