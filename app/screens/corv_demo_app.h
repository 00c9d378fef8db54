#pragma once

#include "models/layout/packs.h"
#include "screens/session/boot_connect_settings.h"
#include "ui/theme/app_theme_scope.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace corvane::platform {
class CredentialStore;
class LastWork;
class NetTime;
class PreferenceStore;
class UrlOpener;
class WakeLock;
}  // namespace corvane::platform
namespace corvane::services {
class AccountCurrent;
class BackendRefusal;
class EmergencyCarry;
class LanSharedRing;
class TokenRefresher;
class WindowService;
}  // namespace corvane::services
namespace corvane::engine {
class EngineHost;
}
namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

// The services of the run, handed down to the screens through constructors.
struct AppServices {
    platform::PreferenceStore* preferences = nullptr;
    services::WindowService* window = nullptr;
    engine::EngineHost* host = nullptr;
    // The session's stores and clients, one each for the run; null where a test leaves them out.
    platform::CredentialStore* credentials = nullptr;
    services::AccountCurrent* account = nullptr;
    services::LanSharedRing* lanRing = nullptr;
    services::TokenRefresher* refresher = nullptr;
    // Whether the backend refuses this login, read by the board's refused card.
    services::BackendRefusal* refusal = nullptr;
    platform::UrlOpener* urlOpener = nullptr;
    std::shared_ptr<platform::NetTime> netTime;
    std::shared_ptr<platform::WakeLock> wakeLock;
    // The window's snack bars; the root fills it in before it makes the home.
    ui::SnackBarMessenger* messenger = nullptr;
    // What an unanswered emergency leaves for the next session; the root keeps it
    // across sessions and fills it in before it makes the home.
    services::EmergencyCarry* emergencyCarry = nullptr;
    // Runs what a screen starts as it goes until the run ends; null: nobody waits for it.
    platform::LastWork* lastWork = nullptr;
};

// Makes the home screen under the given parent.
using HomeFactory = std::function<QWidget*(const AppServices&, const BootConnectSettings&, QWidget* parent)>;

// The application's UI root (the name is the product's own; it is no demo).
// It holds the theme pack in force for the whole run, which any screen below can
// switch, and the navigator that opens on the home.
class CorvDemoApp final : public QWidget {
    Q_OBJECT

public:
    CorvDemoApp(models::ThemePack initialPack, AppServices services, HomeFactory home = {}, QWidget* parent = nullptr);

    models::ThemePack pack() const { return _pack; }
    ui::Navigator* navigator() const { return _navigator; }
    ui::AppThemeScope* themeScope() const { return _scope; }
    // The window's snack bars, shared by every screen.
    ui::SnackBarMessenger* messenger() const { return _messenger; }
    // Kept across sessions, handed to every main screen.
    services::EmergencyCarry* emergencyCarry() const { return _carry; }

    // Switches the theme pack for the whole application; also reached by every
    // screen as the theme scope's setPack.
    void setPack(models::ThemePack pack);

signals:
    // The root was rebuilt with another pack.
    void rebuilt(corvane::models::ThemePack pack);

private:
    models::ThemePack _pack;
    AppServices _services;
    ui::PackSetter _setter;
    ui::AppThemeScope* _scope = nullptr;
    ui::Navigator* _navigator = nullptr;
    ui::SnackBarMessenger* _messenger = nullptr;
    services::EmergencyCarry* _carry = nullptr;
};

// The application's home: the boot screen over the run's services.
QWidget* bootHome(const AppServices& services, const BootConnectSettings& connect, QWidget* parent);

}  // namespace corvane::screens
