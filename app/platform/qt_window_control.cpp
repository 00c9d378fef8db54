/*
 * Reads and changes one top-level window, either directly or through an accompanying widget
 * object. When there is a widget, size, position, minimum size and visibility are set as named
 * properties on it, while flags, title, window states and activation go to the window. Outer sizes
 * include the frame and are converted to content sizes on the way in. Without a window, queries
 * answer false or an empty rectangle.
 */
#include "platform/qt_window_control.h"

#include <QEvent>
#include <QScreen>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace corvane::platform {

// The event filter is what brings the window's close event to eventFilter. Each coordinate is
// connected separately, so a diagonal move triggers moved twice.
QtWindowControl::QtWindowControl(QWindow* window, QObject* parent, QObject* widget)
    : QObject(parent), _window(window), _widget(widget) {
    if (!_window) return;
    _window->installEventFilter(this);
    connect(_window, &QWindow::xChanged, this, &QtWindowControl::moved);
    connect(_window, &QWindow::yChanged, this, &QtWindowControl::moved);
    connect(_window, &QWindow::widthChanged, this, &QtWindowControl::resized);
    connect(_window, &QWindow::heightChanged, this, &QtWindowControl::resized);
}

bool QtWindowControl::isAlwaysOnTop() const { return _window && _window->flags().testFlag(Qt::WindowStaysOnTopHint); }

bool QtWindowControl::isMinimized() const { return _window && _window->windowStates().testFlag(Qt::WindowMinimized); }

bool QtWindowControl::isFocused() const { return _window && _window->isActive(); }

bool QtWindowControl::isMaximized() const { return _window && _window->windowStates().testFlag(Qt::WindowMaximized); }

bool QtWindowControl::isFullScreen() const { return _window && _window->windowStates().testFlag(Qt::WindowFullScreen); }

QRectF QtWindowControl::frameBounds() const {
    if (!_window) return {};
    if (_widget && !_window->isVisible()) {
        // Not shown yet: the widget holds the geometry the window will take.
        const QMargins m = _window->frameMargins();
        // The widget's geometry excludes the frame, so the margins are added outwards: 800 by 600
        // at (100, 100) with margins of 1 and a top of 30 becomes 802 by 631 at (99, 70).
        const QRect inner = _widget->property("geometry").toRect();
        return QRectF(inner.adjusted(-m.left(), -m.top(), m.right(), m.bottom()));
    }
    return QRectF(_window->frameGeometry());
}

void QtWindowControl::setOuterSize(QSizeF size) {
    if (!_window) return;
    // The window is sized by its content; the frame comes on top of that.
    const QMargins frame = _window->frameMargins();
    // An outer width of 802 with side margins of 1 leaves 800 for the content. The floor of 1
    // keeps a request smaller than the frame from giving a zero or negative size.
    const int width = std::max(1, int(std::lround(size.width())) - frame.left() - frame.right());
    const int height = std::max(1, int(std::lround(size.height())) - frame.top() - frame.bottom());
    if (_widget)
        _widget->setProperty("size", QSize(width, height));
    else
        _window->resize(width, height);
}

void QtWindowControl::setOuterPosition(QPointF topLeft) {
    if (!_window) return;
    const QPoint p(int(std::lround(topLeft.x())), int(std::lround(topLeft.y())));
    // A top-level widget's position includes its frame.
    if (_widget)
        _widget->setProperty("pos", p);
    else
        _window->setFramePosition(p);
}

void QtWindowControl::setMinimumSize(QSizeF size) {
    if (!_window) return;
    // Rounds up so that a fractional minimum is not undercut: 300.2 becomes 301. No frame margins
    // are taken off here, so the limit applies to the content.
    const QSize minimum(int(std::ceil(size.width())), int(std::ceil(size.height())));
    if (_widget)
        _widget->setProperty("minimumSize", minimum);
    else
        _window->setMinimumSize(minimum);
}

void QtWindowControl::setFrameless(bool frameless) {
    if (_window) _window->setFlag(Qt::FramelessWindowHint, frameless);
}

void QtWindowControl::setTitle(const QString& title) {
    if (_window) _window->setTitle(title);
}

// Clears just this one state bit, so a window that is also minimized or full screen keeps those
// states.
void QtWindowControl::unmaximize() {
    if (_window) _window->setWindowStates(_window->windowStates() & ~Qt::WindowMaximized);
}

void QtWindowControl::leaveFullScreen() {
    if (_window) _window->setWindowStates(_window->windowStates() & ~Qt::WindowFullScreen);
}

void QtWindowControl::restore() {
    if (_window) _window->setWindowStates(_window->windowStates() & ~Qt::WindowMinimized);
}

// Centres the framed window in the area left free by panels: a frame 802 wide in an area 1920 wide
// starting at 0 goes to x = 559. Because frameBounds covers a widget not yet shown, this also
// works before show.
void QtWindowControl::centerOnScreen() {
    if (!_window) return;
    QScreen* screen = _window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRectF frame = frameBounds();
    setOuterPosition(
        QPointF(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2));
}

void QtWindowControl::show() {
    if (_widget)
        _widget->setProperty("visible", true);
    else if (_window)
        _window->setVisible(true);
}

void QtWindowControl::focus() {
    if (_window) _window->requestActivate();
}

// Activation comes last, since a window that is still minimized or hidden cannot take the focus.
void QtWindowControl::showAndFocus() {
    if (!_window) return;
    restore();
    show();
    _window->requestActivate();
}

// The window system carries out the move; the result is false when the platform does not support
// that.
bool QtWindowControl::startDragging() { return _window && _window->startSystemMove(); }

// While _preventClose is set, the close event is ignored and stopped here, so the window stays
// open and closing is not emitted. Otherwise closing is emitted before the window itself handles
// the event, because a filter sees it first.
bool QtWindowControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Close) {
        if (_preventClose) {
            event->ignore();
            return true;
        }
        emit closing();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane::platform
