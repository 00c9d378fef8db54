/*
 * Simulates a window by changing plain fields that a test can set and read directly. Each
 * operation first awaits enter, which records the call, runs the test's hook, and may stall or
 * throw; the operation touches the window state only after that. A call that fails is therefore
 * recorded but changes nothing. Size changes can also be held back, in which case setSize stores
 * the wanted size and later getBounds calls bring it in.
 */
#include "support/fake_window_ops.h"

#include <QCoroSignal>

namespace corvane::testing {
namespace {

// Whole numbers print without a decimal point, so 360.0 becomes "360"; the default format keeps
// six significant digits.
QString num(double v) { return QString::number(v); }

}  // namespace

// Matches by prefix: "setSize" finds "setSize 360x340", but "show" also counts "showAndFocus".
int FakeWindowOps::countOf(const QString& prefix) const {
    int n = 0;
    for (const QString& c : calls)
        if (c.startsWith(prefix)) ++n;
    return n;
}

// The new bounds are in place before either signal, so a listener that reads them sees the final
// rectangle. An unchanged rectangle emits nothing.
void FakeWindowOps::userMoveTo(const QRectF& rect) {
    const bool resized = rect.size() != bounds.size();
    const bool moved = rect.topLeft() != bounds.topLeft();
    bounds = rect;
    if (moved) emit windowMoved();
    if (resized) emit windowResized();
}

// Both references may be read after a suspension, so callers await this in the same expression
// that creates the strings, which keeps them alive.
QCoro::Task<void> FakeWindowOps::enter(const QString& op, const QString& detail) {
    const QString call = detail.isEmpty() ? op : op + QLatin1Char(' ') + detail;
    calls.append(call);
    if (onCall) onCall(call);
    // Emitted before the wait below begins, so a listener that calls release() directly from here
    // does not wake this call.
    emit called(call);
    // Stalls and failures match the operation name without its detail. Failure is checked after
    // the stall, so a test can still choose it while the call is held.
    if (stalled.contains(op)) co_await qCoro(this, &FakeWindowOps::released);
    if (failing.contains(op)) throw platform::WindowPlatformError(op.toStdString() + " failed");
}

QCoro::Task<void> FakeWindowOps::showAndFocus() {
    co_await enter(QStringLiteral("showAndFocus"));
    minimized = false;
    shown = true;
    focused = true;
}

QCoro::Task<bool> FakeWindowOps::isFocused() {
    co_await enter(QStringLiteral("isFocused"));
    co_return focused;
}

QCoro::Task<bool> FakeWindowOps::isMinimized() {
    co_await enter(QStringLiteral("isMinimized"));
    co_return minimized;
}

QCoro::Task<bool> FakeWindowOps::isMaximized() {
    co_await enter(QStringLiteral("isMaximized"));
    co_return maximized;
}

QCoro::Task<bool> FakeWindowOps::isFullScreen() {
    co_await enter(QStringLiteral("isFullScreen"));
    co_return fullScreen;
}

QCoro::Task<void> FakeWindowOps::unmaximize() {
    co_await enter(QStringLiteral("unmaximize"));
    maximized = false;
}

QCoro::Task<QRectF> FakeWindowOps::getBounds() {
    co_await enter(QStringLiteral("getBounds"));
    // The read that brings the count to zero already reports the new size: with a count of 2, the
    // first read gives the old size and the second the new one.
    if (_lagLeft > 0) {
        --_lagLeft;
        if (_lagLeft == 0) bounds.setSize(_pendingSize);
    }
    co_return bounds;
}

QCoro::Task<void> FakeWindowOps::setBounds(QRectF rect) {
    co_await enter(
        QStringLiteral("setBounds"),
        QStringLiteral("%1,%2 %3x%4").arg(num(rect.x()), num(rect.y()), num(rect.width()), num(rect.height())));
    bounds = rect;
}

QCoro::Task<void> FakeWindowOps::setSize(QSizeF size) {
    co_await enter(QStringLiteral("setSize"), QStringLiteral("%1x%2").arg(num(size.width()), num(size.height())));
    // Takes precedence over the lag: the call is recorded, but no size is left pending.
    if (neverReachesSize) co_return;
    if (sizeLagReads > 0) {
        _pendingSize = size;
        _lagLeft = sizeLagReads;
        co_return;
    }
    bounds.setSize(size);
}

QCoro::Task<void> FakeWindowOps::setPosition(QPointF topLeft) {
    co_await enter(QStringLiteral("setPosition"), QStringLiteral("%1,%2").arg(num(topLeft.x()), num(topLeft.y())));
    // With a drift of (0, 25), asking for 100,100 puts the window at 100,125.
    bounds.moveTopLeft(topLeft + positionDrift);
}

QCoro::Task<void> FakeWindowOps::setMinimumSize(QSizeF size) {
    co_await enter(QStringLiteral("setMinimumSize"),
                   QStringLiteral("%1x%2").arg(num(size.width()), num(size.height())));
    minimumSize = size;
}

QCoro::Task<void> FakeWindowOps::setFrameless(bool value) {
    co_await enter(QStringLiteral("setFrameless"), value ? QStringLiteral("true") : QStringLiteral("false"));
    frameless = value;
}

QCoro::Task<bool> FakeWindowOps::isAlwaysOnTop() {
    co_await enter(QStringLiteral("isAlwaysOnTop"));
    co_return alwaysOnTop;
}

QCoro::Task<void> FakeWindowOps::raiseWithoutFocus(bool onTop) {
    // Recorded as "raise", which is also the name to use in `failing` and `stalled`.
    co_await enter(QStringLiteral("raise"), onTop ? QStringLiteral("true") : QStringLiteral("false"));
    raises.append(onTop);
    if (onTop && minimized) minimized = false;
    // A refused pin leaves the flag as it was, although the request is recorded and a minimized
    // window is restored. Lowering is never refused.
    if (!(onTop && refusesPin)) alwaysOnTop = onTop;
}

QCoro::Task<void> FakeWindowOps::startDragging() { co_await enter(QStringLiteral("startDragging")); }

QCoro::Task<QList<QRectF>> FakeWindowOps::visibleDisplayAreas() {
    co_await enter(QStringLiteral("visibleDisplayAreas"));
    co_return areas;
}

QCoro::Task<void> FakeWindowOps::initialize() { co_await enter(QStringLiteral("initialize")); }

QCoro::Task<void> FakeWindowOps::waitUntilReadyToShow(platform::FirstShowOptions options) {
    co_await enter(QStringLiteral("waitUntilReadyToShow"),
                   QStringLiteral("%1x%2%3").arg(num(options.size.width()), num(options.size.height()),
                                                 options.center ? QStringLiteral(" centred") : QString()));
    fullScreen = false;
    maximized = false;
    minimized = false;
    bounds.setSize(options.size);
    // Needs the new size set first, since moveCenter works from it. A 360x340 window in the
    // default area centres on 720,462.5, so its top left is 540,292.5. Without display areas the
    // position stays.
    if (options.center && !areas.isEmpty()) bounds.moveCenter(areas.first().center());
    title = options.title;
}

QCoro::Task<void> FakeWindowOps::show() {
    co_await enter(QStringLiteral("show"));
    shown = true;
}

QCoro::Task<void> FakeWindowOps::focus() {
    co_await enter(QStringLiteral("focus"));
    focused = true;
}

QCoro::Task<void> FakeWindowOps::setPreventClose(bool prevent) {
    co_await enter(QStringLiteral("setPreventClose"), prevent ? QStringLiteral("true") : QStringLiteral("false"));
    preventClose = prevent;
}

}  // namespace corvane::testing
