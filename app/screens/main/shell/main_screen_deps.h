#pragma once

#include "screens/sign_out.h"
#include "services/activity/stored_session.h"
#include "services/app/session_http.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class AlertPlayer;
class LastWork;
class NetTimeClient;
class PreferenceStore;
class TimerSource;
class ToastOps;
class UrlOpener;
class WakeLock;
}  // namespace corvane::platform
namespace corvane::services {
class AccountCurrent;
class BackendRefusal;
class DeviceOptionsService;
class EmergencyCarry;
class WindowService;
}  // namespace corvane::services
namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

// When main screens last routed back through the boot screen. The application
// root keeps one across screens: a boot screen whose connect fails at once
// resumes from cache, and its new main screen must not route straight back.
struct CloudRouteBackGate {
    std::optional<std::chrono::milliseconds> lastRouteBackAt;
    // An emergency cut the last route back short (its hub had not answered): the main screen
    // resumed in its place routes back again as soon as the emergency is answered.
    bool routeBackOnceAnswered = false;
};

// What the main screen takes from the application root besides the session's
// services. Every field beyond the first ones has a default, so callers that do
// not care keep compiling.
struct MainScreenDeps {
    platform::PreferenceStore* prefs = nullptr;
    ui::Navigator* navigator = nullptr;
    ui::SnackBarMessenger* messenger = nullptr;
    services::WindowService* window = nullptr;
    // Ends the session (expired sign-in, refused layout).
    SignOutDeps signOut;
    // A fresh boot screen: the route back once the cloud answers a session started without it.
    std::function<QWidget*()> makeBootScreen;

    // The session's HTTP client, on the run's one network clock: the account-service
    // clients and the cloud probe share it. The main screen owns it and closes it when
    // disposed; the services it is handed to only end their own requests. Null: one on
    // the page service's clock.
    services::SessionHttp http;
    // The screen's timers; null: timers on the event loop.
    std::shared_ptr<platform::TimerSource> timers;
    // A monotonic clock for spacing work out; null: the process's steady clock.
    std::function<std::chrono::milliseconds()> monotonicNow;
    // The display wake lock; null: none held.
    std::shared_ptr<platform::WakeLock> wakeLock;
    // Whether the cloud answers; null: a HEAD request to the hub endpoint.
    std::function<QCoro::Task<bool>()> cloudProbe;
    // The alert sound player; null: the Qt player.
    std::function<std::unique_ptr<platform::AlertPlayer>()> makeAudioPlayer;
    // The desktop notification facility; null: the desktop's notification service.
    std::function<std::unique_ptr<platform::ToastOps>()> makeToastOps;
    // The signed-in member, for what the role may do; null: no role-gated work.
    const services::AccountCurrent* account = nullptr;
    // The stored session the account-service clients act for (the reply read
    // pass); empty: those clients do not run.
    services::SessionLookup sessionLookup;
    // The account service those clients reach; empty: the product's.
    QString accountBase;
    // Shared across main screens by the application root; null: this screen's own.
    std::shared_ptr<CloudRouteBackGate> routeBackGate;
    // What an unanswered emergency leaves for the next session, kept by the application
    // root across main screens; null: nothing is carried.
    QPointer<services::EmergencyCarry> emergencyCarry;
    // Opens the update page from the update notice; null: no notice.
    platform::UrlOpener* urlOpener = nullptr;
    // The touch look of the demo tools: no desktop-only controls, no audio probe.
    bool touchLook = false;
    // The backend-refusal flag the query client sets; null: never refused.
    services::BackendRefusal* refusal = nullptr;
    // Runs the disposal of the session's services until the run ends; null: unawaited.
    platform::LastWork* lastWork = nullptr;
    // This device's options, one model for the session: the main screen, setup and the
    // rooms surface read and change them through it. Null: the screen's own over `prefs`.
    std::shared_ptr<services::DeviceOptionsService> deviceOptions;
};

}  // namespace corvane::screens
