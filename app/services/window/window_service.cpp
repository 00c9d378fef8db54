#include "services/window/window_service.h"

#include "platform/preferences/preference_store.h"
#include "platform/window_log.h"
#include "platform/window_ops.h"
#include "services/window/window_bounds_listener.h"
#include "services/window/window_errors.h"
#include "services/window/window_geometry.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>

#include <cmath>

namespace corvane::services {
namespace {

// Two attempts at placing the window, each with up to six reads.
constexpr int kApplyAttempts = 2;
constexpr int kReadsPerStep = 6;

bool usable(const QRectF& r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()) && std::isfinite(r.height()) &&
           r.width() > 0 && r.height() > 0;
}

template <typename T>
T orThrow(platform::PrefResult<T> result) {
    if (!result) throw WindowStoreError(result.error().message);
    return std::move(result).value();
}

void orThrow(platform::PrefStatus status) {
    if (!status) throw WindowStoreError(status.error().message);
}

}  // namespace

// One running mode change.
struct WindowService::Change {
    WindowMode target;
    DesktopWindowState previous;
    int generation;
    WindowStore store;
    std::optional<QRectF> restoreBounds;
    bool touched = false;
};

WindowService::WindowService(platform::WindowOps& ops, platform::PreferenceStore& preferences, WindowTimings timings,
                             QObject* parent)
    : QObject(parent), _ops(&ops), _preferences(&preferences), _timings(timings) {}

WindowService::~WindowService() { _life.end(); }

void WindowService::setBoundsListener(std::unique_ptr<WindowBoundsListener> listener) {
    _boundsListener = std::move(listener);
}

void WindowService::_setState(const DesktopWindowState& state) {
    if (state == _windowState) return;
    _windowState = state;
    emit windowStateChanged(_windowState);
}

QCoro::Task<QList<QRectF>> WindowService::visibleAreas() {
    std::exception_ptr failure;
    try {
        // Named local: GCC 12 leaks a co_await temporary when the statement throws.
        QList<QRectF> areas = co_await bounded(_ops->visibleDisplayAreas(), "visibleDisplayAreas");
        co_return areas;
    } catch (...) {
        failure = std::current_exception();
    }
    qCWarning(lcWindow).noquote() << "display query skipped (non-fatal):" << describeError(failure).message;
    co_return QList<QRectF>();
}

QCoro::Task<void> WindowService::raiseWithoutFocus(bool onTop) {
    std::exception_ptr failure;
    try {
        co_await bounded(_ops->raiseWithoutFocus(onTop), "raiseWithoutFocus");
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    const ErrorDescription e = describeError(failure);
    qCWarning(lcWindow).noquote() << QStringLiteral("window raise skipped (non-fatal, %1): %2").arg(e.type, e.message);
}

QCoro::Task<bool> WindowService::setWindowMode(WindowMode mode) {
    // Set before anything waits: queued and running changes learn from it that
    // they are superseded. Even on an idle queue the change starts only after the
    // caller's turn, so a request made right after this one supersedes it before
    // it touches the window.
    _requestedMode = mode;
    auto turn = co_await _modeQueue.enter(platform::TaskChain::Start::nextTurn);
    // The service (and its queue) went while the change waited for its turn.
    if (!turn.held()) co_return false;
    // Named local: GCC 12 leaks a co_await temporary when the statement throws.
    const bool changed = co_await _changeWindowMode(mode);
    co_return changed;
}

QCoro::Task<bool> WindowService::_changeWindowMode(WindowMode target) {
    const DesktopWindowState previous = _windowState;
    if (_requestedMode != target) co_return false;
    if (previous.isSettledIn(target)) co_return true;

    const int g = ++_geometryGeneration;
    if (_boundsListener) _boundsListener->pauseGeometry();
    _setState(ChangingWindow{previous.mode(), target});

    Change change{target, previous, g, newWindowStore(), std::nullopt, false};
    bool result = false;
    std::exception_ptr failure;
    try {
        result = co_await _runChange(change);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Named local: GCC 12 leaks a co_await temporary when the statement throws.
        const ErrorDescription e = describeError(failure);
        result = co_await _recover(change, e.message);
    }
    if (_geometryGeneration == g) {
        ++_geometryGeneration;
        if (_boundsListener) _boundsListener->forgetLastSaved();
    }
    co_return result;
}

QCoro::Task<bool> WindowService::_runChange(Change& c) {
    const WindowMode target = c.target;
    auto refuse = [this, &c] {
        if (_geometryGeneration == c.generation) _setState(c.previous);
        return false;
    };

    co_await _geometryWrites.drained();
    if (co_await bounded(_ops->isMinimized(), "isMinimized")) co_return refuse();
    if (co_await bounded(_ops->isFullScreen(), "isFullScreen")) co_return refuse();
    if (co_await bounded(_ops->isMaximized(), "isMaximized")) co_await bounded(_ops->unmaximize(), "unmaximize");
    const QRectF current = co_await bounded(_ops->getBounds(), "getBounds");
    if (co_await bounded(_ops->isMinimized(), "isMinimized")) co_return refuse();
    if (!usable(current)) co_return refuse();

    // Only bounds the window settled in are worth keeping or returning to.
    if (c.previous.isSettled()) {
        orThrow(c.store.storeBounds(c.previous.mode(), current));
        c.restoreBounds = current;
    }
    const std::optional<QRectF> stored = orThrow(c.store.boundsOf(target));
    const QRectF wanted = stored ? *stored : QRectF(current.topLeft(), defaultSizeOf(target));
    const QList<QRectF> areas = co_await visibleAreas();
    const QRectF fitted = atLeastMinimum(fitToVisibleArea(wanted, areas), target);
    if (_requestedMode != target || _geometryGeneration != c.generation) co_return refuse();

    c.touched = true;
    co_await bounded(_ops->setFrameless(target == WindowMode::mini), "setFrameless");
    co_await bounded(_ops->setMinimumSize(minimumSizeOf(target)), "setMinimumSize");
    const QRectF applied = co_await _applyWindowBounds(fitted);
    if (_requestedMode != target) throw WindowStateError(QStringLiteral("Window request was superseded"));
    co_await _pinWindow(target == WindowMode::mini);
    if (_requestedMode != target) throw WindowStateError(QStringLiteral("Window request was superseded"));
    orThrow(c.store.storeBounds(target, applied));

    if (_geometryGeneration != c.generation) co_return false;
    _setState(SettledWindow{target});
    qCInfo(lcWindow).noquote()
        << QStringLiteral("window mode: %1 applied=%2").arg(windowModeName(target), describe(applied));
    co_return true;
}

QCoro::Task<bool> WindowService::_recover(Change& c, const QString& failure) {
    if (_geometryGeneration != c.generation) co_return false;
    qCWarning(lcWindow).noquote() << QStringLiteral("window mode failed: %1").arg(failure);
    if (!c.touched) {
        _setState(c.previous);
        co_return false;
    }
    const WindowMode back = c.previous.mode();
    std::exception_ptr recoveryFailure;
    try {
        if (!c.restoreBounds) throw WindowStateError(QStringLiteral("No verified geometry to restore"));
        co_await bounded(_ops->setFrameless(back == WindowMode::mini), "setFrameless");
        co_await bounded(_ops->setMinimumSize(minimumSizeOf(back)), "setMinimumSize");
        co_await _applyWindowBounds(*c.restoreBounds);
        co_await _pinWindow(back == WindowMode::mini);
    } catch (...) {
        recoveryFailure = std::current_exception();
    }
    if (_geometryGeneration != c.generation) co_return false;
    if (!recoveryFailure) {
        _setState(SettledWindow{back});
        co_return false;
    }
    qCWarning(lcWindow).noquote()
        << QStringLiteral("window recovery failed: %1").arg(describeError(recoveryFailure).message);
    _setState(RecoveringWindow{back});
    co_return false;
}

QCoro::Task<QRectF> WindowService::_applyWindowBounds(QRectF wanted) {
    std::optional<QRectF> last;
    for (int attempt = 0; attempt < kApplyAttempts; ++attempt) {
        co_await bounded(_ops->setSize(wanted.size()), "setSize");
        for (int read = 0; read < kReadsPerStep; ++read) {
            last = co_await bounded(_ops->getBounds(), "getBounds");
            if (sameSize(*last, wanted)) break;
            if (read < kReadsPerStep - 1) co_await QCoro::sleepFor(_timings.settlePoll);
        }
        co_await bounded(_ops->setPosition(wanted.topLeft()), "setPosition");
        std::optional<QRectF> before;
        for (int tr = 0; tr < kReadsPerStep; ++tr) {
            if (co_await bounded(_ops->isMinimized(), "isMinimized"))
                throw WindowStateError(QStringLiteral("Window was minimized during its resize"));
            const QRectF read = co_await bounded(_ops->getBounds(), "getBounds");
            last = read;
            const bool stable = sameSize(read, wanted) && before && sameBounds(*before, read);
            if (stable) {
                const bool placed =
                    std::fabs(read.left() - wanted.left()) <= 1 && std::fabs(read.top() - wanted.top()) <= 1;
                // Some window managers keep a window a little off where it was put.
                if (placed || (attempt == kApplyAttempts - 1 && tr == kReadsPerStep - 1)) co_return read;
            }
            before = read;
            if (tr < kReadsPerStep - 1) co_await QCoro::sleepFor(_timings.settlePoll);
        }
    }
    throw WindowStateError(QStringLiteral("Window bounds did not settle at the requested size: wanted %1, last read %2")
                               .arg(describe(wanted), describe(last)));
}

QCoro::Task<void> WindowService::_pinWindow(bool pin) {
    // Named locals: GCC 12 leaks a co_await temporary when the statement throws.
    if (pin) {
        const bool minimized = co_await bounded(_ops->isMinimized(), "isMinimized");
        if (minimized) co_return;
    }
    co_await raiseWithoutFocus(pin);
    const bool onTop = co_await bounded(_ops->isAlwaysOnTop(), "isAlwaysOnTop");
    if (onTop != pin) throw WindowStateError(QStringLiteral("The window manager refused the pin state"));
}

QCoro::Task<void> WindowService::bringToFrontWithoutFocus() {
    std::exception_ptr failure;
    try {
        const int n = ++_raiseGeneration;
        const bool wasMini = _windowState.mode() == WindowMode::mini;
        co_await raiseWithoutFocus(true);
        if (wasMini) co_return;
        const platform::LifeWatch life = _life.watch();
        co_await QCoro::sleepFor(_timings.dropBack);
        if (!life.alive() || _raiseGeneration != n) co_return;
        if (_windowState.mode() == WindowMode::mini) co_return;
        co_await raiseWithoutFocus(false);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    const ErrorDescription e = describeError(failure);
    qCWarning(lcWindow).noquote()
        << QStringLiteral("bring to front skipped (non-fatal, %1): %2").arg(e.type, e.message);
}

}  // namespace corvane::services
