/*
 * Saves the window's bounds for its current mode and puts the panel back on top when it has lost
 * that place. Two timers drive it: a repeating check, and a one-shot timer restarted by each move
 * or resize. Both lead to saveIfChanged(), which reads the bounds through _plainBounds() and
 * stores them through _write(). Each step can wait, so the code afterwards checks again that the
 * listener still exists and that the window is still in the state it started from.
 */
#include "services/window/window_bounds_listener.h"

#include "platform/unawaited_task.h"
#include "platform/window_log.h"
#include "platform/window_ops.h"
#include "services/window/window_errors.h"
#include "services/window/window_geometry.h"
#include "services/window/window_service.h"

#include <QLoggingCategory>

namespace corvane::services {

WindowBoundsListener::WindowBoundsListener(WindowService& service, WindowStore store, QObject* parent)
    : QObject(parent), _service(&service), _store(store) {
    _checkTimer.setInterval(_service->timings().checkInterval);
    _saveTimer.setSingleShot(true);
    _saveTimer.setInterval(_service->timings().saveDebounce);
    connect(&_checkTimer, &QTimer::timeout, this, &WindowBoundsListener::_tick);
    connect(&_saveTimer, &QTimer::timeout, this, [this] {
        platform::startUnawaited(saveIfChanged(false), QStringLiteral("window bounds listener: saveIfChanged"));
    });
}

// Work still waiting sees alive() turn false when it resumes and returns before touching members.
WindowBoundsListener::~WindowBoundsListener() { _life.end(); }

void WindowBoundsListener::start() { _checkTimer.start(); }

// Both tasks start without being awaited, so they can overlap; each checks the window state for
// itself.
void WindowBoundsListener::_tick() {
    platform::startUnawaited(saveIfChanged(true), QStringLiteral("window bounds listener: saveIfChanged"));
    platform::startUnawaited(reassertAlwaysOnTop(), QStringLiteral("window bounds listener: reassertAlwaysOnTop"));
}

void WindowBoundsListener::onWindowMoved() { _scheduleSave(); }

void WindowBoundsListener::onWindowResized() { _scheduleSave(); }

void WindowBoundsListener::_scheduleSave() {
    // Stopping first restarts the full delay, so a drag is saved once after it pauses and not at
    // every step.
    _saveTimer.stop();
    // Moves and resizes made by a mode change are not saved this way.
    if (_service->windowState().isSettled()) _saveTimer.start();
}

// Stops new saves from being started by the timers; one already running is not cancelled here.
void WindowBoundsListener::onWindowClose() {
    _checkTimer.stop();
    _saveTimer.stop();
}

// With no last saved bounds the next save cannot be skipped as unchanged, and with no last seen
// bounds a periodic check needs two fresh readings.
void WindowBoundsListener::forgetLastSaved() {
    _lastSaved.reset();
    _lastSeen.reset();
}

// The periodic check keeps running; it is held back by the settled test in saveIfChanged().
void WindowBoundsListener::pauseGeometry() {
    _saveTimer.stop();
    forgetLastSaved();
}

// With requireSettled the bounds must also match the previous reading; the one-shot timer passes
// false because its delay has already waited for quiet.
QCoro::Task<void> WindowBoundsListener::saveIfChanged(bool requireSettled) {
    if (_saving || !_service->windowState().isSettled()) co_return;
    const platform::LifeWatch life = _life.watch();
    WindowService* service = _service;
    // Generation and mode are taken before the first wait, so that bounds read later are never
    // filed under a mode entered meanwhile.
    const int generation = service->geometryGeneration();
    const WindowMode mode = service->windowState().mode();
    _saving = true;
    std::exception_ptr failure;
    try {
        do {
            const std::optional<QRectF> read = co_await _plainBounds();
            if (!life.alive()) co_return;
            if (!read) break;
            const QRectF bounds = *read;
            // The window may be settled again by now, so the state alone is not enough; the
            // generation must also be the one noted at the start.
            if (service->geometryGeneration() != generation || !service->windowState().isSettled()) break;
            if (bounds.width() <= 0 || bounds.height() <= 0) break;
            const std::optional<QRectF> previousSeen = _lastSeen;
            _lastSeen = bounds;
            // Example: checks read x as 100, then 400, then 400. The first has nothing to compare
            // with, the second differs, and only the third goes on to be saved.
            if (requireSettled && (!previousSeen || !rectsClose(*previousSeen, bounds))) break;
            if (_lastSaved && rectsClose(*_lastSaved, bounds)) break;
            co_await _write(generation, mode, bounds);
        } while (false);
    } catch (...) {
        // Only kept here: logging and clearing _saving must wait until the listener is known to
        // exist.
        failure = std::current_exception();
    }
    if (!life.alive()) co_return;
    if (failure) qCWarning(lcWindow).noquote() << "window save skipped (non-fatal):" << describeError(failure).message;
    // Reached after early breaks and exceptions alike; if it stayed set, no later save would
    // start.
    _saving = false;
}

QCoro::Task<std::optional<QRectF>> WindowBoundsListener::_plainBounds() {
    const platform::LifeWatch life = _life.watch();
    // The service owns this listener and goes before the window it reads: a read after a
    // wait asks first whether the listener is still here. These reads have no bound:
    // while one is out, no other save starts.
    WindowService* service = _service;
    if (co_await service->ops().isMinimized()) co_return std::nullopt;
    if (!life.alive()) co_return std::nullopt;
    if (co_await service->ops().isMaximized()) co_return std::nullopt;
    if (!life.alive()) co_return std::nullopt;
    if (co_await service->ops().isFullScreen()) co_return std::nullopt;
    if (!life.alive()) co_return std::nullopt;
    const QRectF bounds = co_await service->ops().getBounds();
    if (!life.alive()) co_return std::nullopt;
    // Asked a second time because the window may have been minimized while the bounds were being
    // read.
    const bool minimized = co_await service->ops().isMinimized();
    if (!life.alive() || minimized) co_return std::nullopt;
    co_return bounds;
}

QCoro::Task<void> WindowBoundsListener::_write(int generation, WindowMode mode, QRectF bounds) {
    const platform::LifeWatch life = _life.watch();
    WindowService* service = _service;
    // Writes run strictly one after another; a mode change waits for them.
    auto turn = co_await service->geometryWrites().enter();
    if (!life.alive()) co_return;
    // Waiting for the turn can take as long as earlier writes do, so generation and mode are
    // tested again before storing.
    auto stillSettled = [&] {
        return service->geometryGeneration() == generation && service->windowState().isSettledIn(mode);
    };
    if (!stillSettled()) co_return;
    const platform::PrefStatus status = _store.storeBounds(mode, bounds);
    // On failure _lastSaved stays as it was, so a later check tries these bounds again.
    if (!status) {
        qCWarning(lcWindow).noquote() << "window save skipped (non-fatal):" << status.error().message;
        co_return;
    }
    if (stillSettled()) _lastSaved = bounds;
    emit boundsSaved(mode, bounds);
}

// Acts only on a settled mini window that is neither minimized nor already on top. The state is
// tested after both queries, so a window that left mini meanwhile is not raised.
QCoro::Task<void> WindowBoundsListener::reassertAlwaysOnTop() {
    const platform::LifeWatch life = _life.watch();
    WindowService* service = _service;
    const int generation = service->geometryGeneration();
    if (!service->windowState().isSettledIn(WindowMode::mini)) co_return;
    auto stillMini = [&] {
        return service->geometryGeneration() == generation && service->windowState().isSettledIn(WindowMode::mini);
    };
    try {
        if (co_await service->bounded(service->ops().isMinimized(), "isMinimized")) co_return;
        if (!life.alive() || !stillMini()) co_return;
        if (co_await service->bounded(service->ops().isAlwaysOnTop(), "isAlwaysOnTop")) co_return;
        if (!life.alive() || !stillMini()) co_return;
        qCInfo(lcWindow) << "window mode: always-on-top was dropped by the platform, re-asserting";
        co_await service->raiseWithoutFocus(true);
    } catch (...) {
        // The next tick tries again.
    }
}

}  // namespace corvane::services
