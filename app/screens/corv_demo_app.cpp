/*
 * Builds the root widget of the application and holds the theme pack in force. The constructor
 * creates the theme scope, the navigator, the messenger and the emergency carry, puts the last two
 * into its own copy of the services, and only then asks the home factory for the first screen.
 * When no factory is given, bootHome repacks those services for the boot screen. A later switch
 * runs through setPack, which rebuilds the scope at once and writes the choice to the preferences
 * without waiting.
 */
#include "screens/corv_demo_app.h"

#include "platform/last_work.h"
#include "platform/preferences/pref_required.h"
#include "platform/preferences/preference_store.h"
#include "platform/unawaited_task.h"
#include "screens/entry/boot_screen.h"
#include "screens/session/startup_services.h"
#include "services/alerts/emergency_carry.h"
#include "services/auth/account_service.h"
#include "services/auth/token_refresher.h"
#include "services/cloud/backend_refusal.h"
#include "services/device/pack_stores.h"
#include "services/lan/lan_shared_ring.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme.h"

#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane::screens {
namespace {

// Both spa variants share one sound pack, so going from spaDim to spaDaylight keeps the family,
// while classicDim to spaDim changes it. The classic cases break out to the final return, which
// also gives classic for a value outside the named ones.
models::SoundPack soundFamilyOf(models::ThemePack pack) {
    switch (pack) {
        case models::ThemePack::spaDim:
        case models::ThemePack::spaDaylight: return models::SoundPack::spa;
        case models::ThemePack::classicDim:
        case models::ThemePack::classicDaylight: break;
    }
    return models::SoundPack::classic;
}

// Started without waiting; a failure goes to the debug log.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> writeThemePack(platform::PreferenceStore* prefs, models::ThemePack pack) {
    // The store lives in the coroutine frame until the write is done; only the preferences behind
    // the pointer must outlive it.
    services::ThemeStore store(*prefs);
    const platform::PrefStatus stored = co_await store.setPack(pack);
    platform::throwIfNotStored(stored);
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> writeSoundPack(platform::PreferenceStore* prefs, models::SoundPack pack) {
    services::SoundStore store(*prefs);
    const platform::PrefStatus stored = co_await store.setPack(pack);
    platform::throwIfNotStored(stored);
}

}  // namespace

QWidget* bootHome(const AppServices& services, const BootConnectSettings& connect, QWidget* parent) {
    StartupServices startup;
    startup.session.prefs = services.preferences;
    startup.session.credentials = services.credentials;
    startup.session.account = services.account;
    startup.session.lanRing = services.lanRing;
    startup.session.refresher = services.refresher;
    startup.session.refusal = services.refusal;
    startup.session.netTime = services.netTime;
    startup.session.lastWork = services.lastWork;
    startup.urlOpener = services.urlOpener;
    startup.window = services.window;
    startup.messenger = services.messenger;
    startup.session.emergencyCarry = services.emergencyCarry;
    startup.wakeLock = services.wakeLock;
    // A new gate for each home; copies of the startup struct share it.
    startup.routeBackGate = std::make_shared<CloudRouteBackGate>();
    startup.connect = connect;
    return makeBootScreen(startup, parent);
}

CorvDemoApp::CorvDemoApp(models::ThemePack initialPack, AppServices services, HomeFactory home, QWidget* parent)
    : QWidget(parent), _pack(initialPack), _services(services) {
    setObjectName(QStringLiteral("corv-demo-app"));
    // US English is the application's only locale.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Copies of the setter may outlive the root; the guarded pointer then turns such a call into a
    // no-op.
    const QPointer<CorvDemoApp> self(this);
    _setter = ui::PackSetter([self](models::ThemePack pack) {
        if (self) self->setPack(pack);
    });
    _scope = new ui::AppThemeScope(this, ui::themeFor(_pack), _setter);
    _navigator = new ui::Navigator(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    // Over the navigator, so bars stay while screens come and go.
    _messenger = new ui::SnackBarMessenger(this);
    _services.messenger = _messenger;
    // Made after the navigator, so it goes after every screen.
    _carry = new services::EmergencyCarry(this);
    _services.emergencyCarry = _carry;
    if (!home) home = bootHome;
    // Must stay last: an earlier call would hand the home a messenger and a carry that are not yet
    // filled in.
    _navigator->setRoot(home(_services, BootConnectSettings{}, _navigator));
}

void CorvDemoApp::setPack(models::ThemePack pack) {
    if (pack == _pack) return;
    // Compared before _pack is overwritten, or both sides would be equal.
    const bool familyChanged = soundFamilyOf(pack) != soundFamilyOf(_pack);
    _pack = pack;
    _scope->rebuild(ui::themeFor(_pack), _setter);
    emit rebuilt(_pack);
    // Without preferences the switch still holds for this run; it is just not stored.
    if (!_services.preferences) return;
    platform::startUnawaited(writeThemePack(_services.preferences, pack), QStringLiteral("Theme pack"));
    if (familyChanged) {
        platform::startUnawaited(writeSoundPack(_services.preferences, soundFamilyOf(pack)),
                                 QStringLiteral("Sound pack"));
    }
}

}  // namespace corvane::screens
