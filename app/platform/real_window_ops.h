/*
 * Declares the coroutine form of the window operations, backed by two objects it does not own and
 * a channel client it holds by value. The control and the display list can disappear at any time,
 * so operations check them when called, not at construction.
 */
#pragma once

#include "platform/life_token.h"
#include "platform/window_channel_client.h"
#include "platform/window_ops.h"

#include <QPointer>

namespace corvane::platform {

class QtDisplayList;
class QtWindowControl;

// WindowOps over the registered window-control and display-list services and
// the runner's window channel. Missing services make their operations fail.
class RealWindowOps final : public WindowOps {
    Q_OBJECT

public:
    RealWindowOps(QtWindowControl* control, QtDisplayList* displays, engine::MethodChannel* windowChannel,
                  QObject* parent = nullptr);
    // Ends _life, which suspended work watches.
    ~RealWindowOps() override;

    QCoro::Task<void> showAndFocus() override;
    QCoro::Task<bool> isFocused() override;
    QCoro::Task<bool> isMinimized() override;
    QCoro::Task<bool> isMaximized() override;
    QCoro::Task<bool> isFullScreen() override;
    QCoro::Task<void> unmaximize() override;
    QCoro::Task<QRectF> getBounds() override;
    QCoro::Task<void> setBounds(QRectF bounds) override;
    QCoro::Task<void> setSize(QSizeF size) override;
    QCoro::Task<void> setPosition(QPointF topLeft) override;
    QCoro::Task<void> setMinimumSize(QSizeF size) override;
    QCoro::Task<void> setFrameless(bool frameless) override;
    QCoro::Task<bool> isAlwaysOnTop() override;
    QCoro::Task<void> raiseWithoutFocus(bool onTop) override;
    QCoro::Task<void> startDragging() override;
    QCoro::Task<QList<QRectF>> visibleDisplayAreas() override;
    QCoro::Task<void> initialize() override;
    // Suspends before it touches the window, so the caller must await it before relying on the new
    // size or title.
    QCoro::Task<void> waitUntilReadyToShow(FirstShowOptions options) override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> focus() override;
    QCoro::Task<void> setPreventClose(bool prevent) override;

private:
    // Throws WindowPlatformError instead of returning when the control or its window is gone.
    QtWindowControl& _windowControl() const;

    // Becomes null by itself when the control is destroyed elsewhere.
    QPointer<QtWindowControl> _control;
    QPointer<QtDisplayList> _displays;
    WindowChannelClient _channel;
    // A watch must be taken from it before a suspension and tested after, before any member is
    // used.
    LifeToken _life;
};

}  // namespace corvane::platform
