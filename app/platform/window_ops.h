#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <stdexcept>

namespace corvane::platform {

// A window or display operation the platform could not carry out.
class WindowPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the window is to be prepared before it is first shown.
struct FirstShowOptions {
    QSizeF size;
    bool center = false;
    QString title;
};

// The one gateway to window control, the display list and the runner's window
// channel. Rectangles are outer bounds in logical pixels, in the coordinate
// space the window and the displays share. Operations that can fail throw
// WindowPlatformError from their task; callers add their own time bounds.
class WindowOps : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<void> showAndFocus() = 0;
    virtual QCoro::Task<bool> isFocused() = 0;
    virtual QCoro::Task<bool> isMinimized() = 0;
    virtual QCoro::Task<bool> isMaximized() = 0;
    virtual QCoro::Task<bool> isFullScreen() = 0;
    virtual QCoro::Task<void> unmaximize() = 0;
    virtual QCoro::Task<QRectF> getBounds() = 0;
    virtual QCoro::Task<void> setBounds(QRectF bounds) = 0;
    virtual QCoro::Task<void> setSize(QSizeF size) = 0;
    virtual QCoro::Task<void> setPosition(QPointF topLeft) = 0;
    virtual QCoro::Task<void> setMinimumSize(QSizeF size) = 0;
    virtual QCoro::Task<void> setFrameless(bool frameless) = 0;
    virtual QCoro::Task<bool> isAlwaysOnTop() = 0;
    // Through the runner's window channel, bounded by 2 s; never fails, logs instead.
    virtual QCoro::Task<void> raiseWithoutFocus(bool onTop) = 0;
    // Never fails; logs "window drag skipped (non-fatal, ...)".
    virtual QCoro::Task<void> startDragging() = 0;
    // The visible area of every display, primary first.
    virtual QCoro::Task<QList<QRectF>> visibleDisplayAreas() = 0;

    // Start-up only.
    virtual QCoro::Task<void> initialize() = 0;
    // Completes once the window is ready to be shown and has been prepared.
    virtual QCoro::Task<void> waitUntilReadyToShow(FirstShowOptions options) = 0;
    virtual QCoro::Task<void> show() = 0;
    virtual QCoro::Task<void> focus() = 0;
    virtual QCoro::Task<void> setPreventClose(bool prevent) = 0;

signals:
    // A move or a resize of the window has ended.
    void windowMoved();
    void windowResized();
    // The window is closing.
    void windowClosing();
};

}  // namespace corvane::platform
