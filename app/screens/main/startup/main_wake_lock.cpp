/*
 * Brings the display wake lock to the wanted state, which the touch look fixes to on and the
 * device options decide otherwise. The options are loaded first when needed, then the lock is
 * asked for its state and switched on a difference alone.
 */
#include "screens/main/startup/main_wake_lock.h"

#include "platform/exception_text.h"
#include "platform/wake/wake_lock.h"
#include "screens/main/shell/main_log.h"
#include "screens/main/shell/main_shell.h"
#include "services/device/device_options_service.h"

#include <QLoggingCategory>

namespace corvane::screens {

QCoro::Task<void> applyWakeLock(QPointer<MainShell> screen) {
    if (!screen) co_return;
    // Held here: the lock must outlive the screen while a switch is under way.
    const std::shared_ptr<platform::WakeLock> lock = screen->deps().wakeLock;
    if (!lock) co_return;
    bool wanted = true;
    if (!screen->touchLook()) {
        services::DeviceOptionsService& options = screen->state().deviceOptions();
        // The load can outlast the screen, so the QPointer is tested again before the options are
        // read from the screen's state.
        if (!options.loaded()) co_await options.load();
        if (!screen) co_return;
        wanted = screen->state().options().screenAwake;
    }
    if (!screen || screen->isDisposed()) co_return;
    try {
        const bool on = co_await lock->enabled();
        // Already as wanted: no switch is made.
        if (on == wanted) co_return;
        if (wanted)
            co_await lock->enable();
        else
            co_await lock->disable();
    } catch (...) {
        qCDebug(lcMain).noquote() << QStringLiteral("Wakelock ") +
                                         (wanted ? QStringLiteral("enable") : QStringLiteral("disable")) +
                                         QStringLiteral(" failed: ") +
                                         platform::exceptionText(std::current_exception());
    }
}

}  // namespace corvane::screens
