#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace corvane::ui {

class FocusGuard;
class OverlayHold;

// The stack of screens inside the root container. Every push and replacement
// uses the app route (a slide); a popped or replaced screen is deleted once it
// has left. Screens find their navigator with Navigator::of. Each route change
// places the keyboard focus through the window's FocusGuard: on the shown screen's
// start at once, and back where it was on a screen uncovered; its KeyRules hold
// the keys of the window and its dialogs.
//
// While a screen holds the window (an unanswered emergency, see OverlayHold) no route
// change replaces or covers it, whoever asks: a push, a replacement, a new root, or a
// pop of the holder is refused, its screen deleted and the refusal logged. Work that
// should still go ahead once the emergency is answered (a route back, a sign-out, a
// setup that waited) waits with `whenRoutesFree` and asks then whether it still applies.
class Navigator final : public QWidget {
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The nearest navigator at or above the widget; null without one.
    static Navigator* of(const QWidget* widget);

    // Each of these takes ownership of the screen and answers false when the route
    // change was refused (the screen is then deleted).
    // Shows the first screen at once, without a transition.
    bool setRoot(QWidget* screen);
    bool push(QWidget* screen);
    // The screen's result once it is popped (null when it was replaced or
    // removed without a result, refused, or the navigator went away).
    QCoro::Task<QVariant> pushForResult(QWidget* screen);
    // Puts the screen in place of the current one.
    bool pushReplacement(QWidget* screen);
    // Pushes the screen and removes every screen below it until the predicate
    // holds for one (none left when it never holds).
    bool pushAndRemoveUntil(QWidget* screen, const std::function<bool(QWidget*)>& keep);
    // Pops the current screen; the root screen and a screen holding the window are never popped.
    bool pop(const QVariant& result = {});
    // Pops until the predicate holds for the current screen.
    void popUntil(const std::function<bool(QWidget*)>& predicate);

    // A screen that may not be left by going back (the user's back key or
    // gesture); programmatic pops still work.
    void setCanPop(QWidget* screen, bool canPop);
    // Whether going back would leave the current screen.
    bool canPop() const;
    // A screen that leaves in its own way when the user goes back (it saves
    // first, then pops itself): the user's back calls the handler instead of
    // popping. An empty handler gives the ordinary back again.
    void setBackHandler(QWidget* screen, std::function<void()> handler);
    // The user's back: pops unless the current screen blocks it or is the root;
    // a screen with a back handler is asked to leave instead.
    bool maybePop();
    // Brings the screen to the top: closes every open popup, dialog and bottom sheet
    // of the window and pops every screen above it. False when the screen is not on the stack.
    bool revealScreen(QWidget* screen);
    bool contains(const QWidget* screen) const;
    // The screen under this one on the stack; null for the root or a screen not on it.
    QWidget* screenBelow(const QWidget* screen) const;

    QWidget* current() const;
    int depth() const { return int(_stack.size()); }
    // Whether the screen is the one shown on top ("still shown").
    bool isCurrent(const QWidget* screen) const { return screen && current() == screen; }
    bool isAnimating() const { return _animation.state() == QAbstractAnimation::Running; }
    // The hold of this navigator's window: while a screen holds it, nothing opens over it.
    OverlayHold* overlayHold() const { return _overlayHold; }
    // Whether route changes are refused now (a screen holds the window).
    bool routesHeld() const;
    // Completes with true once routes may change (at once when they may), on a later turn
    // than the release; false when the navigator or `waiter` goes first.
    static QCoro::Task<bool> whenRoutesFree(QPointer<Navigator> navigator, QPointer<QObject> waiter);

signals:
    void currentChanged(QWidget* screen);
    // A screen left the stack, with its result.
    void popped(QWidget* screen, const QVariant& result);
    void transitionFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // True (the screen deleted, the refusal logged) when a screen holds the window.
    bool _refused(QWidget* screen, const char* change);
    void _install(QWidget* screen);
    void _slideIn(QWidget* incoming, QList<QWidget*> leaving);
    void _slideOut(QWidget* outgoing, QWidget* revealed);
    void _finishTransition();
    void _retire(QWidget* screen, const QVariant& result);

    QList<QPointer<QWidget>> _stack;
    QVariantAnimation _animation;
    QPointer<QWidget> _moving;
    bool _slidingOut = false;
    QList<QPointer<QWidget>> _toDelete;
    QList<QPointer<QWidget>> _toHide;
    QList<QPointer<QWidget>> _popBlocked;
    QList<QPair<QPointer<QWidget>, std::function<void()>>> _backHandlers;
    OverlayHold* _overlayHold;
    FocusGuard* _focusGuard;
};

}  // namespace corvane::ui
