/*
 * Turns the start-up services into what the login screen, sign-out and the main screen each need.
 * The screens form a loop: a login attempt is built from the services, the main screen gets a
 * sign-out that makes a new login screen, and it also gets a maker for the boot screen. The makers
 * stored in these sets hold their own copy of the services, so they can run long after the
 * caller's reference is gone.
 */
#include "screens/entry/startup_screens.h"

#include "platform/last_work.h"
#include "platform/net_time_client.h"
#include "platform/preferences/preference_store.h"
#include "platform/wake/wake_lock.h"
#include "screens/entry/boot_screen.h"
#include "screens/entry/login_attempt.h"
#include "screens/entry/login_screen.h"
#include "services/activity/stored_session.h"
#include "services/auth/account_service.h"
#include "services/auth/token_refresher.h"
#include "services/cloud/backend_refusal.h"
#include "services/device/device_options_service.h"
#include "services/lan/lan_shared_ring.h"
#include "ui/snack_bar_messenger.h"

namespace corvane::screens {

// The screen is made without a parent, so the caller has to place it or delete it.
LoginScreen* makeLoginScreen(const StartupServices& services, std::optional<QString> message,
                             std::optional<QString> initialEmail) {
    return new LoginScreen(loginScreenDeps(services), std::move(message), std::move(initialEmail));
}

LoginScreenDeps loginScreenDeps(const StartupServices& services) {
    LoginScreenDeps deps;
    deps.prefs = services.session.prefs;
    deps.credentials = services.session.credentials;
    deps.account = services.session.account;
    deps.lanRing = services.session.lanRing;
    deps.refresher = services.session.refresher;
    deps.urlOpener = services.urlOpener;
    deps.netTime = services.session.netTime;
    deps.brokerUrl = services.brokerUrl;
    deps.accountUrl = services.session.accountBase;
    // Each call builds a new LoginAttempt from the captured copy, so no attempt reuses the session
    // services of an earlier one.
    deps.makeSession = [services]() -> std::unique_ptr<LoginSession> {
        return std::make_unique<LoginAttempt>(services);
    };
    deps.chooseAmong = services.chooseAmong;
    deps.lastWork = services.session.lastWork;
    return deps;
}

SignOutDeps signOutDeps(const StartupServices& services) {
    SignOutDeps deps;
    deps.credentials = services.session.credentials;
    deps.prefs = services.session.prefs;
    deps.refresher = services.session.refresher;
    deps.lanRing = services.session.lanRing;
    deps.account = services.session.account;
    deps.releaseWakeLock = services.releaseWakeLock;
    // A release function given by the services wins; the wake lock is used only when there is
    // none, and with neither the function stays empty.
    if (!deps.releaseWakeLock && services.wakeLock) {
        // The captured shared pointer keeps the lock alive as long as the release function exists.
        const std::shared_ptr<platform::WakeLock> lock = services.wakeLock;
        deps.releaseWakeLock = [lock] { return lock->disable(); };
    }
    deps.makeLoginScreen = [services](std::optional<QString> message) -> QWidget* {
        return makeLoginScreen(services, std::move(message));
    };
    return deps;
}

// Members whose service is absent keep their defaults: no device options without preferences, no
// HTTP without the net time, no session lookup unless both stores are there. Each call makes a new
// device options model, so screens that are to share one must share the same deps.
MainScreenDeps mainScreenDeps(const StartupServices& services, ui::Navigator* navigator,
                              ui::SnackBarMessenger* messenger) {
    MainScreenDeps deps;
    deps.prefs = services.session.prefs;
    // One model of this device's options for the session's screens.
    if (deps.prefs) deps.deviceOptions = std::make_shared<services::DeviceOptionsService>(*deps.prefs);
    deps.navigator = navigator;
    // The messenger of the services, when set and still alive, goes before the one passed in.
    deps.messenger = services.messenger ? services.messenger.data() : messenger;
    deps.window = services.window;
    deps.signOut = signOutDeps(services);
    deps.makeBootScreen = [services]() -> QWidget* { return makeBootScreen(services); };
    deps.timers = services.session.timers;
    if (services.session.netTime) deps.http = services::SessionHttp::on(services.session.netTime);
    deps.wakeLock = services.wakeLock;
    deps.routeBackGate = services.routeBackGate;
    deps.emergencyCarry = services.session.emergencyCarry;
    deps.urlOpener = services.urlOpener;
    deps.makeAudioPlayer = services.makeAudioPlayer;
    deps.makeToastOps = services.makeToastOps;
    // The signed-in member's role gates the reply read pass; its classifier acts
    // for the stored session on the session's account service.
    deps.account = services.session.account;
    // Both pointers are dereferenced for the lookup, so both are tested first.
    if (services.session.credentials && services.session.prefs)
        deps.sessionLookup = services::storedTokenLookup(*services.session.credentials, *services.session.prefs);
    deps.accountBase = services.session.accountBase;
    deps.refusal = services.session.refusal;
    deps.lastWork = services.session.lastWork;
    return deps;
}

// The set and the transport are passed on by reference and not moved from here; what is left in
// them afterwards is decided by handOverToMainScreen, whose answer is returned unchanged.
bool handOverFromEntry(QWidget* screen, const StartupServices& services, std::unique_ptr<SessionServices>& set,
                       std::unique_ptr<services::LanTransport>& transport, bool startedWithoutCloud) {
    // Captures the services by reference, unlike the makers above, so it may be called only while
    // they live; the deps it returns carry copies.
    const auto deps = [&services](ui::Navigator* navigator, ui::SnackBarMessenger* messenger) {
        return mainScreenDeps(services, navigator, messenger);
    };
    return handOverToMainScreen(screen, deps, set, transport, startedWithoutCloud);
}

}  // namespace corvane::screens
