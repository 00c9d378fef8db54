#pragma once

#include "platform/bounded_task.h"
#include "platform/life_token.h"
#include "platform/task_chain.h"
#include "services/window/desktop_window_state.h"
#include "services/window/window_store.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::platform {
class PreferenceStore;
class WindowOps;
}  // namespace corvane::platform

namespace corvane::services {

class WindowBoundsListener;

// Time bounds and pauses of the window code; tests shorten them.
struct WindowTimings {
    // Every window call made by a mode change, a save check or a raise.
    std::chrono::milliseconds callBound{2000};
    // Between two reads while waiting for the platform to apply bounds.
    std::chrono::milliseconds settlePoll{50};
    // How long a raised window stays on top before it drops back to normal.
    std::chrono::milliseconds dropBack{1000};
    // The bounds listener's periodic check.
    std::chrono::milliseconds checkInterval{2000};
    // The save after a move or resize has ended.
    std::chrono::milliseconds saveDebounce{400};
};

// The window service of the process: the observable window state, the values
// that keep the bounds memory and the mode changes out of each other's way,
// the mode changes themselves and the raise without focus.
class WindowService final : public QObject {
    Q_OBJECT

public:
    WindowService(platform::WindowOps& ops, platform::PreferenceStore& preferences, WindowTimings timings = {},
                  QObject* parent = nullptr);
    ~WindowService() override;

    // Published read-only; only mode changes set it.
    const DesktopWindowState& windowState() const { return _windowState; }
    WindowMode currentWindowMode() const { return _windowState.mode(); }

    // Switches between the full window and the mini panel. Requests are served
    // in order and the newest wins. True when the window ends settled in the mode.
    QCoro::Task<bool> setWindowMode(WindowMode mode);
    // Raises the window above others without focus; outside mini mode it drops
    // back to the normal level a little later. Never fails.
    QCoro::Task<void> bringToFrontWithoutFocus();

    platform::WindowOps& ops() const { return *_ops; }
    const WindowTimings& timings() const { return _timings; }
    WindowStore newWindowStore() const { return WindowStore(_preferences); }

    int geometryGeneration() const { return _geometryGeneration; }
    platform::TaskChain& geometryWrites() { return _geometryWrites; }
    WindowBoundsListener* boundsListener() const { return _boundsListener.get(); }
    void setBoundsListener(std::unique_ptr<WindowBoundsListener> listener);

    // The visible display areas, bounded; a failure is logged and reads as none.
    QCoro::Task<QList<QRectF>> visibleAreas();
    // A window call with the service's bound; a time-out fails with TimeoutError.
    template <typename T>
    QCoro::Task<T> bounded(QCoro::Task<T> call, const char* what);
    // The window channel's raise, bounded and logged on failure; never fails.
    QCoro::Task<void> raiseWithoutFocus(bool onTop);

signals:
    void windowStateChanged(const corvane::services::DesktopWindowState& state);

private:
    struct Change;

    QCoro::Task<bool> _changeWindowMode(WindowMode target);
    QCoro::Task<bool> _runChange(Change& change);
    QCoro::Task<bool> _recover(Change& change, const QString& failure);
    QCoro::Task<QRectF> _applyWindowBounds(QRectF wanted);
    QCoro::Task<void> _pinWindow(bool pin);
    // The wait, then a check that the service is still here: when it went meanwhile
    // (a test or the shots tool deletes it while the loop runs) the step fails and
    // nothing of the service is touched again.
    template <typename T>
    QCoro::Task<T> _live(QCoro::Task<T> wait);
    void _setState(const DesktopWindowState& state);

    platform::WindowOps* _ops;
    // Held weakly: a quit takes the preferences first (the stores made on them then fail).
    QPointer<platform::PreferenceStore> _preferences;
    WindowTimings _timings;

    DesktopWindowState _windowState{SettledWindow{WindowMode::normal}};
    int _geometryGeneration = 0;
    platform::TaskChain _geometryWrites;
    std::unique_ptr<WindowBoundsListener> _boundsListener;

    WindowMode _requestedMode = WindowMode::normal;
    platform::TaskChain _modeQueue;
    int _raiseGeneration = 0;
    platform::LifeToken _life;
};

template <typename T>
QCoro::Task<T> WindowService::bounded(QCoro::Task<T> call, const char* what) {
    return platform::boundedBy(std::move(call), _timings.callBound, QString::fromLatin1(what));
}

}  // namespace corvane::services
