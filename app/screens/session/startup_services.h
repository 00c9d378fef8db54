#pragma once

// What the start-up screens (boot, login) and the main screen they hand over to
// take from the application root, and the hand-over to the main screen. The entry
// screens make every screen from it, so a new dependency of the main screen is added
// in one place.

#include "models/layout/account_me.h"
#include "screens/main/main_screen.h"
#include "screens/session/boot_connect_settings.h"
#include "screens/session/session_services.h"

#include "app_build_info.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class AlertPlayer;
class TimerSource;
class ToastOps;
class UrlOpener;
class WakeLock;
}  // namespace corvane::platform
namespace corvane::services {
class ArrivalsDesk;
class SignalRPageService;
class SignalStore;
class WindowService;
}  // namespace corvane::services
namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

struct StartupServices {
    // Stores, addresses and tunings of every set of session services.
    SessionEnvironment session;
    // The authentication host followed by "/api/v1/authentication".
    QString brokerUrl = QString::fromLatin1(build::kBrokerHost);
    platform::UrlOpener* urlOpener = nullptr;
    services::WindowService* window = nullptr;
    // The window's snack bars; null: the one found above the screen.
    QPointer<ui::SnackBarMessenger> messenger;
    BootConnectSettings connect;
    // The boot screen's connect bound and retry wait; null: Qt timers.
    std::shared_ptr<platform::TimerSource> bootTimers;
    // The display wake lock the main screen holds; null: none.
    std::shared_ptr<platform::WakeLock> wakeLock;
    // Lets the display sleep again at sign-out; null: the wake lock's disable.
    std::function<QCoro::Task<void>()> releaseWakeLock;
    // Spaces the main screen's routes back to the boot screen, across main screens.
    std::shared_ptr<CloudRouteBackGate> routeBackGate;
    // The main screen's alert player and notification facility; null: the real ones. Tests replace them.
    std::function<std::unique_ptr<platform::AlertPlayer>()> makeAudioPlayer;
    std::function<std::unique_ptr<platform::ToastOps>()> makeToastOps;
    // Shows the account chooser; null: the shared chooser dialog. Tests replace it.
    std::function<QCoro::Task<std::optional<QString>>(QWidget*, QList<models::AccountChoice>)> chooseAmong;
};

// Logs the line once the navigator's transition ends with the screen on top (the
// start-up benchmark reads these lines).
void noteWhenSettled(ui::Navigator* navigator, QWidget* screen, const QString& line);

// The main screen's deps for the navigator and snack bars of the screen it replaces.
using MainScreenDepsFor = std::function<MainScreenDeps(ui::Navigator* navigator, ui::SnackBarMessenger* messenger)>;

// The session's arrivals desk, made beside its page service and store with what its main
// screen is given (which lends it the player its alerts sound through); gives `deps` the
// session's HTTP client, on the page service's clock, when it has none.
std::unique_ptr<services::ArrivalsDesk> makeSessionDesk(services::SignalRPageService& pageService,
                                                        services::SignalStore* signalStore, MainScreenDeps& deps);

// Replaces the screen (through the app route) with a main screen given the set's
// page service, signal store, the transport (null when none started), the flag, the
// heartbeat service and `deps`. False, handing nothing over (the set and transport are
// left with the caller), when the screen has no navigator or is not its current screen.
bool handOverToMainScreen(QWidget* screen, const MainScreenDepsFor& deps, std::unique_ptr<SessionServices>& set,
                          std::unique_ptr<services::LanTransport>& transport, bool startedWithoutCloud);

}  // namespace corvane::screens
