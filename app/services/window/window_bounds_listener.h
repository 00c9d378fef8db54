#pragma once

#include "platform/life_token.h"
#include "services/window/window_store.h"

#include <QCoroTask>
#include <QObject>
#include <QRectF>
#include <QTimer>

#include <memory>
#include <optional>

namespace corvane::services {

class WindowService;

// Watches the window: saves its bounds once the user has moved or resized it
// (after a short debounce, or when two periodic checks agree) and puts the mini
// panel back on top when the platform has dropped it.
class WindowBoundsListener final : public QObject {
    Q_OBJECT

public:
    WindowBoundsListener(WindowService& service, WindowStore store, QObject* parent = nullptr);
    ~WindowBoundsListener() override;

    // Starts the periodic check.
    void start();

    // Window events.
    void onWindowMoved();
    void onWindowResized();
    void onWindowClose();

    // The next periodic save needs two fresh agreeing reads.
    void forgetLastSaved();
    // Called by a mode change before it touches the window.
    void pauseGeometry();

    // One save check; the periodic check requires two agreeing reads.
    QCoro::Task<void> saveIfChanged(bool requireSettled = true);
    QCoro::Task<void> reassertAlwaysOnTop();

    bool checking() const { return _checkTimer.isActive(); }
    bool savePending() const { return _saveTimer.isActive(); }
    std::optional<QRectF> lastSaved() const { return _lastSaved; }
    std::optional<QRectF> lastSeen() const { return _lastSeen; }

signals:
    // Bounds this listener has just written under the mode's key.
    void boundsSaved(corvane::services::WindowMode mode, QRectF bounds);

private:
    void _scheduleSave();
    void _tick();
    // The window's bounds while it is neither minimized, maximized nor full screen; none
    // otherwise, or once the listener went.
    QCoro::Task<std::optional<QRectF>> _plainBounds();
    QCoro::Task<void> _write(int generation, WindowMode mode, QRectF bounds);

    WindowService* _service;
    WindowStore _store;
    QTimer _checkTimer;
    QTimer _saveTimer;
    std::optional<QRectF> _lastSaved;
    std::optional<QRectF> _lastSeen;
    bool _saving = false;
    // Work started here checks it after each wait: the listener may be gone.
    platform::LifeToken _life;
};

}  // namespace corvane::services
