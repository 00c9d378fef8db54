/*
 * Runs the window's mode changes and its raise without focus as coroutines on top of the
 * platform's window calls. A mode request passes through a queue, then reads the window, remembers
 * its bounds, applies the new frame, size, position and pin, and publishes the settled state; a
 * failure after the first alteration puts the old geometry back. Two values decide whether a
 * running step still counts: the requested mode, which a newer request overwrites, and the
 * geometry generation, which moves at the start and end of a change. Since the service may be
 * deleted during a wait, its members are touched again only after a life check.
 */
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
#include <exception>

namespace corvane::services {
namespace {

// Two attempts at placing the window, each with up to six reads.
constexpr int kApplyAttempts = 2;
// Six reads have five pauses between them, so at the default 50 ms poll one loop pauses for at
// most 250 ms.
constexpr int kReadsPerStep = 6;

// A NaN or infinite edge, or an empty size, must not reach the store or become the bounds to
// restore.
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

// A mode change's step resumed after its service went.
class WindowServiceGone : public std::exception {
public:
    const char* what() const noexcept override { return "the window service went during the change"; }
};

// The watch is taken by value and lives in this coroutine's own frame, so the check works even
// when the service is already destroyed.
template <typename T>
QCoro::Task<T> afterWindowWait(platform::LifeWatch life, QCoro::Task<T> wait) {
    T value = co_await std::move(wait);
    if (!life.alive()) throw WindowServiceGone();
    co_return value;
}

QCoro::Task<void> afterWindowWait(platform::LifeWatch life, QCoro::Task<void> wait) {
    co_await std::move(wait);
    if (!life.alive()) throw WindowServiceGone();
}

}  // namespace

// Not a coroutine itself: it takes the watch at once, while the service is still there, and reads
// nothing through this after the wait.
template <typename T>
QCoro::Task<T> WindowService::_live(QCoro::Task<T> wait) {
    return afterWindowWait(_life.watch(), std::move(wait));
}

// One running mode change.
struct WindowService::Change {
    WindowMode target;
    // The state published before the change, put back when the change is refused or fails before
    // altering the window.
    DesktopWindowState previous;
    // The geometry generation this change started; once the service's number differs, the change
    // may no longer publish a state.
    int generation;
    WindowStore store;
    // Stays empty unless the window was settled when the change began; recovery cannot restore the
    // geometry without it.
    std::optional<QRectF> restoreBounds;
    // True from just before the first call that alters the frame, and tells recovery whether the
    // window itself must be put back.
    bool touched = false;
};

WindowService::WindowService(platform::WindowOps& ops, platform::PreferenceStore& preferences, WindowTimings timings,
                             QObject* parent)
    : QObject(parent), _ops(&ops), _preferences(&preferences), _timings(timings) {}

// The destructor's body runs before the members are destroyed, so the watches are ended while
// everything is still intact.
WindowService::~WindowService() { _life.end(); }

void WindowService::setBoundsListener(std::unique_ptr<WindowBoundsListener> listener) {
    _boundsListener = std::move(listener);
}

void WindowService::_setState(const DesktopWindowState& state) {
    // Setting an equal state emits nothing, so observers hear only real changes.
    if (state == _windowState) return;
    _windowState = state;
    emit windowStateChanged(_windowState);
}

// Uses no member after its wait, so it can finish and log even if the service went meanwhile.
QCoro::Task<QList<QRectF>> WindowService::visibleAreas() {
    std::exception_ptr failure;
    try {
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
    // The turn is a local that lives until this coroutine ends, so it covers the whole change,
    // recovery included.
    auto turn = co_await _modeQueue.enter(platform::TaskChain::Start::nextTurn);
    // The service (and its queue) went while the change waited for its turn.
    if (!turn.held()) co_return false;
    const bool changed = co_await _changeWindowMode(mode);
    co_return changed;
}

QCoro::Task<bool> WindowService::_changeWindowMode(WindowMode target) {
    const platform::LifeWatch life = _life.watch();
    const DesktopWindowState previous = _windowState;
    // For mini, normal, mini requested in one go, the first request still matches the newest and
    // runs, the second stops here, and the third finds the window settled and returns true.
    if (_requestedMode != target) co_return false;
    if (previous.isSettledIn(target)) co_return true;

    // A new number makes geometry work that noted the old one recognisably stale, before the
    // window is touched.
    const int g = ++_geometryGeneration;
    if (_boundsListener) _boundsListener->pauseGeometry();
    _setState(ChangingWindow{previous.mode(), target});

    Change change{target, previous, g, newWindowStore(), std::nullopt, false};
    bool result = false;
    std::exception_ptr failure;
    try {
        result = co_await _runChange(change);
    } catch (...) {
        // Only stored here, because recovery has to wait and co_await is not allowed inside a
        // handler.
        failure = std::current_exception();
    }
    if (!life.alive()) co_return false;
    if (failure) {
        const ErrorDescription e = describeError(failure);
        result = co_await _recover(change, e.message);
        if (!life.alive()) co_return false;
    }
    // Moves the number once more, so that work begun during the change is stale as well; skipped
    // if something else has already moved it.
    if (_geometryGeneration == g) {
        ++_geometryGeneration;
        if (_boundsListener) _boundsListener->forgetLastSaved();
    }
    co_return result;
}

QCoro::Task<bool> WindowService::_runChange(Change& c) {
    const WindowMode target = c.target;
    // Ends a change that has not altered the frame or minimum size yet: the old state is published
    // again and no recovery runs.
    auto refuse = [this, &c] {
        if (_geometryGeneration == c.generation) _setState(c.previous);
        return false;
    };

    // Comes before the first read and store, so that geometry writes already chained do not land
    // in the middle of the change.
    co_await _live(_geometryWrites.drained());
    const bool minimizedFirst = co_await _live(bounded(_ops->isMinimized(), "isMinimized"));
    if (minimizedFirst) co_return refuse();
    const bool fullScreen = co_await _live(bounded(_ops->isFullScreen(), "isFullScreen"));
    if (fullScreen) co_return refuse();
    const bool maximized = co_await _live(bounded(_ops->isMaximized(), "isMaximized"));
    // Must precede the bounds read: the maximized rectangle would otherwise be stored as the
    // mode's normal bounds.
    if (maximized) co_await _live(bounded(_ops->unmaximize(), "unmaximize"));
    const QRectF current = co_await _live(bounded(_ops->getBounds(), "getBounds"));
    // Asked again because the window can be minimized during the waits above, which would make the
    // bounds just read unfit to keep.
    const bool minimizedAfter = co_await _live(bounded(_ops->isMinimized(), "isMinimized"));
    if (minimizedAfter) co_return refuse();
    if (!usable(current)) co_return refuse();

    // Only bounds the window settled in are worth keeping or returning to.
    if (c.previous.isSettled()) {
        orThrow(c.store.storeBounds(c.previous.mode(), current));
        c.restoreBounds = current;
    }
    const std::optional<QRectF> stored = orThrow(c.store.boundsOf(target));
    // With nothing stored, the window keeps its corner: a full window at (100, 80) becomes a 360 x
    // 340 panel at (100, 80).
    const QRectF wanted = stored ? *stored : QRectF(current.topLeft(), defaultSizeOf(target));
    const QList<QRectF> areas = co_await _live(visibleAreas());
    const QRectF fitted = atLeastMinimum(fitToVisibleArea(wanted, areas), target);
    // Last point where a superseded change can leave quietly; from here on it has to throw, so
    // that recovery undoes what was applied.
    if (_requestedMode != target || _geometryGeneration != c.generation) co_return refuse();

    // Set before the call, not after it, since a call that fails or times out may still have
    // altered the window.
    c.touched = true;
    co_await _live(bounded(_ops->setFrameless(target == WindowMode::mini), "setFrameless"));
    co_await _live(bounded(_ops->setMinimumSize(minimumSizeOf(target)), "setMinimumSize"));
    const QRectF applied = co_await _applyWindowBounds(fitted);
    if (_requestedMode != target) throw WindowStateError(QStringLiteral("Window request was superseded"));
    co_await _pinWindow(target == WindowMode::mini);
    if (_requestedMode != target) throw WindowStateError(QStringLiteral("Window request was superseded"));
    // Stores the bounds the platform really gave, which may differ a little from the fitted ones.
    orThrow(c.store.storeBounds(target, applied));

    if (_geometryGeneration != c.generation) co_return false;
    _setState(SettledWindow{target});
    qCInfo(lcWindow).noquote()
        << QStringLiteral("window mode: %1 applied=%2").arg(windowModeName(target), describe(applied));
    co_return true;
}

// Returns false on every path, since the requested mode was not reached; the outcome shows in the
// published state.
QCoro::Task<bool> WindowService::_recover(Change& c, const QString& failure) {
    const platform::LifeWatch life = _life.watch();
    if (_geometryGeneration != c.generation) co_return false;
    qCWarning(lcWindow).noquote() << QStringLiteral("window mode failed: %1").arg(failure);
    if (!c.touched) {
        _setState(c.previous);
        co_return false;
    }
    const WindowMode back = c.previous.mode();
    std::exception_ptr recoveryFailure;
    try {
        // Happens when the change started from an unsettled state; the window is then left as it
        // is and the state becomes recovering.
        if (!c.restoreBounds) throw WindowStateError(QStringLiteral("No verified geometry to restore"));
        co_await _live(bounded(_ops->setFrameless(back == WindowMode::mini), "setFrameless"));
        co_await _live(bounded(_ops->setMinimumSize(minimumSizeOf(back)), "setMinimumSize"));
        co_await _applyWindowBounds(*c.restoreBounds);
        co_await _pinWindow(back == WindowMode::mini);
    } catch (...) {
        recoveryFailure = std::current_exception();
    }
    if (!life.alive() || _geometryGeneration != c.generation) co_return false;
    if (!recoveryFailure) {
        _setState(SettledWindow{back});
        co_return false;
    }
    qCWarning(lcWindow).noquote()
        << QStringLiteral("window recovery failed: %1").arg(describeError(recoveryFailure).message);
    _setState(RecoveringWindow{back});
    co_return false;
}

// Sets the size, then the position, and returns the bounds last read once they hold still; a size
// that never matches ends in an exception.
QCoro::Task<QRectF> WindowService::_applyWindowBounds(QRectF wanted) {
    // Read before any wait: the pause outlives nothing of the service.
    const std::chrono::milliseconds poll = _timings.settlePoll;
    std::optional<QRectF> last;
    for (int attempt = 0; attempt < kApplyAttempts; ++attempt) {
        co_await _live(bounded(_ops->setSize(wanted.size()), "setSize"));
        for (int read = 0; read < kReadsPerStep; ++read) {
            last = co_await _live(bounded(_ops->getBounds(), "getBounds"));
            // Only ends the wait early. A size still wrong after the sixth read is not an error
            // yet, as the position loop checks it again.
            if (sameSize(*last, wanted)) break;
            if (read < kReadsPerStep - 1) co_await _live(QCoro::sleepFor(poll));
        }
        co_await _live(bounded(_ops->setPosition(wanted.topLeft()), "setPosition"));
        // Starts empty in each attempt, so at least two reads after the move must agree before the
        // bounds count as stable.
        std::optional<QRectF> before;
        for (int tr = 0; tr < kReadsPerStep; ++tr) {
            const bool minimized = co_await _live(bounded(_ops->isMinimized(), "isMinimized"));
            if (minimized) throw WindowStateError(QStringLiteral("Window was minimized during its resize"));
            const QRectF read = co_await _live(bounded(_ops->getBounds(), "getBounds"));
            last = read;
            const bool stable = sameSize(read, wanted) && before && sameBounds(*before, read);
            if (stable) {
                const bool placed =
                    std::fabs(read.left() - wanted.left()) <= 1 && std::fabs(read.top() - wanted.top()) <= 1;
                // Some window managers keep a window a little off where it was put.
                if (placed || (attempt == kApplyAttempts - 1 && tr == kReadsPerStep - 1)) co_return read;
            }
            before = read;
            if (tr < kReadsPerStep - 1) co_await _live(QCoro::sleepFor(poll));
        }
    }
    throw WindowStateError(QStringLiteral("Window bounds did not settle at the requested size: wanted %1, last read %2")
                               .arg(describe(wanted), describe(last)));
}

QCoro::Task<void> WindowService::_pinWindow(bool pin) {
    if (pin) {
        // A minimized window is not raised, and its pin state is left unchecked without failing
        // the change.
        const bool minimized = co_await _live(bounded(_ops->isMinimized(), "isMinimized"));
        if (minimized) co_return;
    }
    co_await _live(raiseWithoutFocus(pin));
    // The raise logs its failures instead of throwing them, so reading the level back is how a
    // refusal is noticed.
    const bool onTop = co_await _live(bounded(_ops->isAlwaysOnTop(), "isAlwaysOnTop"));
    if (onTop != pin) throw WindowStateError(QStringLiteral("The window manager refused the pin state"));
}

QCoro::Task<void> WindowService::bringToFrontWithoutFocus() {
    // Taken before the first wait: the service may go during any of them.
    const platform::LifeWatch life = _life.watch();
    const std::chrono::milliseconds dropBack = _timings.dropBack;
    // A later raise takes over the drop: with raises at 0 and 400 ms and the default pause, the
    // first wakes near 1000 ms, sees a newer number and stops, and the second drops the window
    // near 1400 ms.
    const int n = ++_raiseGeneration;
    const bool wasMini = _windowState.mode() == WindowMode::mini;
    // Never fails: a failed raise is logged by raiseWithoutFocus.
    co_await raiseWithoutFocus(true);
    if (wasMini || !life.alive()) co_return;
    co_await QCoro::sleepFor(dropBack);
    // The life check has to come first, because the generation is a member of the service.
    if (!life.alive() || _raiseGeneration != n) co_return;
    // The window may have become the mini panel during the pause, and lowering it now would undo
    // its pin.
    if (_windowState.mode() == WindowMode::mini) co_return;
    co_await raiseWithoutFocus(false);
}

}  // namespace corvane::services
