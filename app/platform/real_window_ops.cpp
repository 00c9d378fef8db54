/*
 * Carries out window requests by passing them to a control over the native window, a display list
 * and a channel client. Most operations fetch the control through _windowControl(), make one or
 * more synchronous calls on it and finish without suspending. These bodies are coroutines, so an
 * exception thrown inside one is kept in the returned task and reaches the caller at co_await.
 * Signals from the control are passed on as this object's own, so listeners need only this object.
 * The first-show preparation suspends for an event loop turn, and therefore checks again
 * afterwards that everything still exists.
 */
#include "platform/real_window_ops.h"

#include "platform/qt_display_list.h"
#include "platform/qt_window_control.h"
#include "platform/window_log.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QTimer>

namespace corvane::platform {

RealWindowOps::RealWindowOps(QtWindowControl* control, QtDisplayList* displays, engine::MethodChannel* windowChannel,
                             QObject* parent)
    : WindowOps(parent), _control(control), _displays(displays), _channel(windowChannel) {
    // A null control is accepted here: no signals are connected, and the failure appears later,
    // when an operation asks for the window.
    if (_control) {
        connect(_control, &QtWindowControl::moved, this, &WindowOps::windowMoved);
        connect(_control, &QtWindowControl::resized, this, &WindowOps::windowResized);
        connect(_control, &QtWindowControl::closing, this, &WindowOps::windowClosing);
    }
}

// Ending the life token lets a waitUntilReadyToShow() that is still suspended find out that its
// object is gone before it touches a member.
RealWindowOps::~RealWindowOps() { _life.end(); }

// Tests both the control and its window, since the control can outlive the window. The reference
// holds only until the next suspension, so fetch it again after a co_await.
QtWindowControl& RealWindowOps::_windowControl() const {
    if (!_control || !_control->hasWindow()) throw WindowPlatformError("window control is not available");
    return *_control;
}

QCoro::Task<void> RealWindowOps::showAndFocus() {
    _windowControl().showAndFocus();
    co_return;
}

QCoro::Task<bool> RealWindowOps::isFocused() { co_return _windowControl().isFocused(); }

QCoro::Task<bool> RealWindowOps::isMinimized() { co_return _windowControl().isMinimized(); }

QCoro::Task<bool> RealWindowOps::isMaximized() { co_return _windowControl().isMaximized(); }

QCoro::Task<bool> RealWindowOps::isFullScreen() { co_return _windowControl().isFullScreen(); }

QCoro::Task<void> RealWindowOps::unmaximize() {
    _windowControl().unmaximize();
    co_return;
}

QCoro::Task<QRectF> RealWindowOps::getBounds() { co_return _windowControl().frameBounds(); }

// Bounds of 800 by 600 at (100, 50) become an outer size of 800 by 600, then a top left of (100,
// 50), with no suspension between the two calls.
QCoro::Task<void> RealWindowOps::setBounds(QRectF bounds) {
    QtWindowControl& c = _windowControl();
    c.setOuterSize(bounds.size());
    c.setOuterPosition(bounds.topLeft());
    co_return;
}

QCoro::Task<void> RealWindowOps::setSize(QSizeF size) {
    _windowControl().setOuterSize(size);
    co_return;
}

QCoro::Task<void> RealWindowOps::setPosition(QPointF topLeft) {
    _windowControl().setOuterPosition(topLeft);
    co_return;
}

QCoro::Task<void> RealWindowOps::setMinimumSize(QSizeF size) {
    _windowControl().setMinimumSize(size);
    co_return;
}

QCoro::Task<void> RealWindowOps::setFrameless(bool frameless) {
    _windowControl().setFrameless(frameless);
    co_return;
}

QCoro::Task<bool> RealWindowOps::isAlwaysOnTop() { co_return _windowControl().isAlwaysOnTop(); }

// Goes through the channel alone, so it does not need the window control to be present.
QCoro::Task<void> RealWindowOps::raiseWithoutFocus(bool onTop) {
    // The client bounds the call and logs any failure itself.
    co_await _channel.raiseWithoutFocus(onTop);
}

// Makes its own check instead of calling _windowControl(), because a drag that cannot start is
// only logged: the task completes normally and the caller is not told.
QCoro::Task<void> RealWindowOps::startDragging() {
    if (!_control || !_control->hasWindow()) {
        qCWarning(lcWindow) << "window drag skipped (non-fatal, WindowPlatformError): no window";
    } else if (!_control->startDragging()) {
        qCWarning(lcWindow)
            << "window drag skipped (non-fatal, WindowPlatformError): the platform refused to move the window";
    }
    co_return;
}

QCoro::Task<QList<QRectF>> RealWindowOps::visibleDisplayAreas() {
    if (!_displays) throw WindowPlatformError("display list is not available");
    co_return _displays->visibleAreas();
}

QCoro::Task<void> RealWindowOps::initialize() {
    // Called only for its exception, so that initialization fails when there is no window.
    _windowControl();
    co_return;
}

// The options are taken by value so that they live in the coroutine frame across the wait; a
// reference could dangle by the time they are used.
QCoro::Task<void> RealWindowOps::waitUntilReadyToShow(FirstShowOptions options) {
    // The window is ready once the host has finished waking it: the next turn
    // of the event loop.
    const LifeWatch life = _life.watch();
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    // The window (and these operations) may have gone meanwhile.
    if (!life.alive()) throw WindowPlatformError("window control is not available");
    // Fetched only after the wait, because the control or its window may have gone even though
    // this object is still alive.
    QtWindowControl& c = _windowControl();
    // Separate tests rather than else-if, since a window can be in more than one of these states,
    // such as minimized and maximized. They come before the resize so that the size is applied to
    // a normal window.
    if (c.isFullScreen()) c.leaveFullScreen();
    if (c.isMaximized()) c.unmaximize();
    if (c.isMinimized()) c.restore();
    c.setOuterSize(options.size);
    // Centring follows the resize because the centred position depends on the size: on a screen
    // 1920 wide, a window 800 wide starts at 560, but one 1000 wide at 460.
    if (options.center) c.centerOnScreen();
    c.setTitle(options.title);
}

QCoro::Task<void> RealWindowOps::show() {
    _windowControl().show();
    co_return;
}

QCoro::Task<void> RealWindowOps::focus() {
    _windowControl().focus();
    co_return;
}

QCoro::Task<void> RealWindowOps::setPreventClose(bool prevent) {
    _windowControl().setPreventClose(prevent);
    co_return;
}

}  // namespace corvane::platform
