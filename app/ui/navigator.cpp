#include "ui/navigator.h"

#include "ui/app_route.h"
#include "ui/bottom_sheet.h"
#include "ui/focus_guard.h"
#include "ui/key_rules.h"
#include "ui/overlay_hold.h"
#include "ui/ui_log.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <tuple>

namespace corvane::ui {

Navigator::Navigator(QWidget* parent)
    : QWidget(parent), _overlayHold(new OverlayHold(this)), _focusGuard(new FocusGuard(this)) {
    // Owned by the navigator: they hold the keys' rules in this window and its dialogs.
    new KeyRules(this);
    setObjectName(QStringLiteral("navigator"));
    _animation.setStartValue(0.0);
    _animation.setEndValue(1.0);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!_moving) return;
        const double progress = value.toDouble();
        _moving->move(int(appRouteOffset(_slidingOut ? 1.0 - progress : progress, width())), 0);
    });
    connect(&_animation, &QVariantAnimation::finished, this, &Navigator::_finishTransition);
}

Navigator::~Navigator() {
    _animation.stop();
    // Whoever awaits a screen's result learns that it will not come.
    const auto stack = _stack;
    for (const QPointer<QWidget>& screen : stack)
        if (screen) emit popped(screen, {});
    // The screens go while the navigator is whole: what they dispose may still call it
    // (an emergency takeover gives back the back gesture as its screen closes).
    for (const QPointer<QWidget>& screen : stack) delete screen.data();
}

Navigator* Navigator::of(const QWidget* widget) {
    for (const QObject* o = widget; o; o = o->parent())
        if (auto* nav = qobject_cast<Navigator*>(const_cast<QObject*>(o))) return nav;
    return nullptr;
}

QWidget* Navigator::current() const {
    for (qsizetype i = _stack.size() - 1; i >= 0; --i)
        if (_stack[i]) return _stack[i];
    return nullptr;
}

void Navigator::_install(QWidget* screen) {
    _overlayHold->screenEntered(screen);
    screen->setParent(this);
    screen->setGeometry(rect());
    screen->show();
    screen->raise();
}

bool Navigator::routesHeld() const { return _overlayHold->held(); }

QCoro::Task<bool> Navigator::whenRoutesFree(QPointer<Navigator> navigator, QPointer<QObject> waiter) {
    if (!navigator) co_return false;
    const QPointer<OverlayHold> hold = navigator->overlayHold();
    const bool free = co_await OverlayHold::whenFree(hold, waiter, OverlayHold::Linger::waitToo);
    co_return free && !navigator.isNull();
}

bool Navigator::_refused(QWidget* screen, const char* change) {
    if (!routesHeld()) return false;
    // Nobody answered the emergency yet: leaving its screen would end or hide it here.
    qCWarning(lcNavigator).noquote() << QStringLiteral("[Navigator] %1 of %2 refused: an emergency is unanswered.")
                                            .arg(QLatin1String(change),
                                                 screen ? screen->objectName() : QStringLiteral("a screen"));
    if (screen) screen->deleteLater();
    return true;
}

bool Navigator::setRoot(QWidget* screen) {
    if (!screen || _refused(screen, "new root")) return false;
    if (isAnimating()) _animation.stop(), _finishTransition();
    while (QWidget* top = current()) {
        _stack.removeLast();
        _retire(top, {});
    }
    _stack.append(screen);
    _install(screen);
    _focusGuard->screenEntered(screen);
    _finishTransition();
    emit currentChanged(screen);
    return true;
}

bool Navigator::push(QWidget* screen) {
    if (!screen || _refused(screen, "push")) return false;
    if (isAnimating()) _animation.stop(), _finishTransition();
    QWidget* below = current();
    _focusGuard->screenCovered(below);
    _stack.append(screen);
    _install(screen);
    _focusGuard->screenEntered(screen);
    _slideIn(screen, below ? QList<QWidget*>{below} : QList<QWidget*>{});
    emit currentChanged(screen);
    return true;
}

namespace {

// Waits for one screen's pop. Several pops in one go (a new root) answer it once,
// and it resumes on the next turn, after the navigator's own work is done. A navigator
// that goes (the application quits) takes its pending turns with it: the wait resumes as
// the navigator is destroyed instead, its screens gone by then, so the waiting task ends
// rather than staying suspended for good.
struct PopWait {
    Navigator* navigator;
    QPointer<QWidget> pushed;
    QVariant result;

    struct Watch {
        bool answered = false;
        bool resumed = false;
        QMetaObject::Connection popped;
        QMetaObject::Connection gone;
    };

    bool await_ready() const noexcept { return !pushed; }
    void await_suspend(std::coroutine_handle<> waiting) {
        auto watch = std::make_shared<Watch>();
        auto resume = [waiting, watch] {
            if (watch->resumed) return;
            watch->resumed = true;
            QObject::disconnect(watch->popped);
            QObject::disconnect(watch->gone);
            waiting.resume();
        };
        watch->popped = QObject::connect(navigator, &Navigator::popped, navigator,
                                         [this, watch, resume](QWidget* who, const QVariant& popResult) {
                                             if (watch->answered || who != pushed.data()) return;
                                             watch->answered = true;
                                             result = popResult;
                                             QTimer::singleShot(0, navigator, resume);
                                         });
        watch->gone = QObject::connect(navigator, &QObject::destroyed, resume);
    }
    QVariant await_resume() const { return result; }
};

}  // namespace

QCoro::Task<QVariant> Navigator::pushForResult(QWidget* screen) {
    if (!push(screen)) co_return QVariant();
    PopWait wait{this, screen, {}};
    QVariant result = co_await wait;
    co_return result;
}

bool Navigator::pushReplacement(QWidget* screen) {
    if (!screen || _refused(screen, "replacement")) return false;
    if (isAnimating()) _animation.stop(), _finishTransition();
    QWidget* old = current();
    if (old) {
        _stack.removeLast();
        _retire(old, {});
    }
    _stack.append(screen);
    _install(screen);
    _focusGuard->screenEntered(screen);
    _slideIn(screen, {});
    emit currentChanged(screen);
    return true;
}

bool Navigator::pushAndRemoveUntil(QWidget* screen, const std::function<bool(QWidget*)>& keep) {
    if (!screen || _refused(screen, "replacement of the stack")) return false;
    if (isAnimating()) _animation.stop(), _finishTransition();
    while (QWidget* top = current()) {
        if (keep && keep(top)) break;
        _stack.removeLast();
        _retire(top, {});
    }
    QWidget* below = current();
    _focusGuard->screenCovered(below);
    _stack.append(screen);
    _install(screen);
    _focusGuard->screenEntered(screen);
    _slideIn(screen, below ? QList<QWidget*>{below} : QList<QWidget*>{});
    emit currentChanged(screen);
    return true;
}

bool Navigator::pop(const QVariant& result) {
    if (depth() <= 1) return false;
    if (_overlayHold->holds(current())) {
        qCWarning(lcNavigator).noquote() << "[Navigator] pop refused: an emergency is unanswered.";
        return false;
    }
    if (isAnimating()) _animation.stop(), _finishTransition();
    QWidget* outgoing = current();
    _stack.removeLast();
    QWidget* revealed = current();
    if (revealed) {
        revealed->setGeometry(rect());
        revealed->show();
    }
    if (outgoing) {
        outgoing->raise();
        _retire(outgoing, result);
        _slideOut(outgoing, revealed);
    }
    // The keys go to the screen below at once, not to the one sliding away.
    _focusGuard->screenRevealed(revealed);
    emit currentChanged(revealed);
    return true;
}

void Navigator::popUntil(const std::function<bool(QWidget*)>& predicate) {
    qsizetype keepIndex = 0;
    for (qsizetype i = _stack.size() - 1; i > 0; --i) {
        if (_stack[i] && predicate && predicate(_stack[i])) {
            keepIndex = i;
            break;
        }
    }
    // Screens between the kept one and the top leave at once; the top one slides.
    while (_stack.size() - 1 > keepIndex + 1) {
        QWidget* middle = _stack.takeAt(keepIndex + 1);
        if (middle) _retire(middle, {});
    }
    if (_stack.size() - 1 > keepIndex) pop();
}

void Navigator::setCanPop(QWidget* screen, bool canPop) {
    _popBlocked.removeIf([screen](const QPointer<QWidget>& w) { return !w || w == screen; });
    if (screen && !canPop) _popBlocked.append(screen);
}

bool Navigator::canPop() const {
    if (depth() <= 1) return false;
    QWidget* top = current();
    return !std::any_of(_popBlocked.cbegin(), _popBlocked.cend(),
                        [top](const QPointer<QWidget>& w) { return w && w == top; });
}

void Navigator::setBackHandler(QWidget* screen, std::function<void()> handler) {
    _backHandlers.removeIf([screen](const auto& entry) { return !entry.first || entry.first == screen; });
    if (screen && handler) _backHandlers.append({screen, std::move(handler)});
}

bool Navigator::maybePop() {
    if (!canPop()) return false;
    QWidget* top = current();
    for (const auto& [screen, handler] : std::as_const(_backHandlers)) {
        if (screen && screen == top) {
            // A copy: the handler may change the list.
            const std::function<void()> leave = handler;
            leave();
            return true;
        }
    }
    return pop();
}

bool Navigator::contains(const QWidget* screen) const {
    return screen && std::any_of(_stack.cbegin(), _stack.cend(),
                                 [screen](const QPointer<QWidget>& w) { return w && w == screen; });
}

QWidget* Navigator::screenBelow(const QWidget* screen) const {
    for (qsizetype i = _stack.size() - 1; i > 0; --i)
        if (screen && _stack[i] == screen) return _stack[i - 1];
    return nullptr;
}

bool Navigator::revealScreen(QWidget* screen) {
    if (!contains(screen)) return false;
    // Nothing of this window may stay above the screen: popups (menus, lists), dialogs
    // (windows of their own) and bottom sheets (laid over the whole window).
    QWidget* top = window();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (const QPointer<QWidget> popup : windows)
        if (popup && popup != top && popup->isVisible() && popup->windowType() == Qt::Popup &&
            OverlayHold::openedFrom(popup, top))
            popup->close();
    const QList<QDialog*> dialogs = top->findChildren<QDialog*>();
    for (const QPointer<QDialog> dialog : dialogs)
        if (dialog && dialog->isVisible()) dialog->reject();
    const QList<BottomSheet*> sheets = top->findChildren<BottomSheet*>();
    // A sheet that waits for the window's hold to end is not over anything yet.
    for (const QPointer<BottomSheet> sheet : sheets)
        if (sheet && sheet->isVisible()) sheet->close();
    if (!isCurrent(screen)) popUntil([screen](QWidget* w) { return w == screen; });
    return true;
}

void Navigator::keyPressEvent(QKeyEvent* event) {
    const bool back =
        event->key() == Qt::Key_Back || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
    if (!back) return QWidget::keyPressEvent(event);
    maybePop();
    event->accept();
}

void Navigator::_slideIn(QWidget* incoming, QList<QWidget*> leaving) {
    for (QWidget* w : leaving) _toHide.append(w);
    _moving = incoming;
    _slidingOut = false;
    _animation.setDuration(int(kAppRouteInDuration.count()));
    _animation.setEasingCurve(QEasingCurve::Linear);  // the offset applies the curve
    incoming->move(width(), 0);
    _animation.start();
}

void Navigator::_slideOut(QWidget* outgoing, QWidget*) {
    _moving = outgoing;
    _slidingOut = true;
    _animation.setDuration(int(kAppRouteOutDuration.count()));
    _animation.setEasingCurve(QEasingCurve::Linear);
    _animation.start();
}

void Navigator::_retire(QWidget* screen, const QVariant& result) {
    _toDelete.append(screen);
    // Gone from the stack, it keeps nothing out while it slides away.
    _overlayHold->screenLeft(screen);
    emit popped(screen, result);
}

void Navigator::_finishTransition() {
    QWidget* top = current();
    if (top) top->move(0, 0);
    for (const QPointer<QWidget>& w : std::as_const(_toHide))
        if (w && w != top) w->hide();
    _toHide.clear();
    const auto leaving = _toDelete;
    _toDelete.clear();
    for (const QPointer<QWidget>& w : leaving) {
        if (!w) continue;
        w->hide();
        w->deleteLater();
    }
    _moving = nullptr;
    // Which screen the user sees now (scripts/check-quit waits for these lines).
    if (top) qCInfo(lcNavigator).noquote() << "[Navigator] on top:" << top->objectName();
    emit transitionFinished();
}

void Navigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const QPointer<QWidget>& screen : std::as_const(_stack))
        if (screen && screen != _moving) screen->setGeometry(rect());
    if (_moving) _moving->resize(size());
}

}  // namespace corvane::ui
