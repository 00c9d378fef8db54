#pragma once

// A window in memory behind WindowOps, for tests: it records every call, can
// lag, drift, refuse the pin, fail or stall chosen operations, and lets a test
// act in the middle of a call through onCall.

#include "platform/window_ops.h"

#include <QSet>
#include <QStringList>

#include <functional>

namespace corvane::testing {

class FakeWindowOps final : public platform::WindowOps {
    Q_OBJECT

public:
    using WindowOps::WindowOps;

    // The window.
    QRectF bounds{100, 100, 1280, 800};
    bool minimized = false;
    bool maximized = false;
    bool fullScreen = false;
    bool focused = false;
    bool alwaysOnTop = false;
    bool frameless = false;
    bool shown = false;
    bool preventClose = true;
    QSizeF minimumSize;
    QString title;
    QList<QRectF> areas{QRectF(0, 25, 1440, 875)};

    // Platform behaviour.
    int sizeLagReads = 0;   // reads that still report the old size after setSize
    QPointF positionDrift;  // where the platform keeps the window off the wanted place
    bool neverReachesSize = false;
    bool refusesPin = false;  // raiseWithoutFocus(true) does not float the window
    QSet<QString> failing;    // operations that fail
    QSet<QString> stalled;    // operations that answer only on release()

    // Every call, in order, e.g. "setSize 360x340", "raise true", "isMinimized".
    QStringList calls;
    QList<bool> raises;
    // Runs at the start of every call, before it takes effect.
    std::function<void(const QString& call)> onCall;

    int countOf(const QString& prefix) const;
    void clearCalls() {
        calls.clear();
        raises.clear();
    }
    // Answers every stalled call.
    void release() { emit released(); }
    // The user moves or resizes the window.
    void userMoveTo(const QRectF& rect);
    // The user (or the session's end) closes the window.
    void userCloses() {
        shown = false;
        emit windowClosing();
    }

    QCoro::Task<void> showAndFocus() override;
    QCoro::Task<bool> isFocused() override;
    QCoro::Task<bool> isMinimized() override;
    QCoro::Task<bool> isMaximized() override;
    QCoro::Task<bool> isFullScreen() override;
    QCoro::Task<void> unmaximize() override;
    QCoro::Task<QRectF> getBounds() override;
    QCoro::Task<void> setBounds(QRectF rect) override;
    QCoro::Task<void> setSize(QSizeF size) override;
    QCoro::Task<void> setPosition(QPointF topLeft) override;
    QCoro::Task<void> setMinimumSize(QSizeF size) override;
    QCoro::Task<void> setFrameless(bool value) override;
    QCoro::Task<bool> isAlwaysOnTop() override;
    QCoro::Task<void> raiseWithoutFocus(bool onTop) override;
    QCoro::Task<void> startDragging() override;
    QCoro::Task<QList<QRectF>> visibleDisplayAreas() override;
    QCoro::Task<void> initialize() override;
    QCoro::Task<void> waitUntilReadyToShow(platform::FirstShowOptions options) override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> focus() override;
    QCoro::Task<void> setPreventClose(bool prevent) override;

signals:
    void released();
    void called(const QString& call);

private:
    // Records the call, runs the hook, stalls or fails as told.
    QCoro::Task<void> enter(const QString& op, const QString& detail = {});

    QSizeF _pendingSize;
    int _lagLeft = 0;
};

}  // namespace corvane::testing
