#pragma once

#include "models/layout/packs.h"
#include "ui/theme/app_theme_scope.h"

#include <QWidget>

#include <chrono>
#include <functional>

namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::services {
class WindowService;
}
namespace corvane::engine {
class EngineHost;
}
namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

// How the boot screen connects: per attempt, between attempts, how many.
struct BootConnectSettings {
    std::chrono::milliseconds attemptTimeout{15000};
    std::chrono::milliseconds retryDelay{1000};
    int maxAttempts = 2;
};

// The services of the run, handed down to the screens through constructors.
struct AppServices {
    platform::PreferenceStore* preferences = nullptr;
    services::WindowService* window = nullptr;
    engine::EngineHost* host = nullptr;
};

// Makes the home screen (the boot screen) under the given parent.
using HomeFactory = std::function<QWidget*(const AppServices&, const BootConnectSettings&, QWidget* parent)>;

// The root of the user interface: the theme pack in force for the whole run,
// which any screen below can switch, and the navigator that opens on the home.
class CorvDemoApp final : public QWidget {
    Q_OBJECT

public:
    CorvDemoApp(models::ThemePack initialPack, AppServices services, HomeFactory home = {}, QWidget* parent = nullptr);

    models::ThemePack pack() const { return _pack; }
    ui::Navigator* navigator() const { return _navigator; }
    ui::AppThemeScope* themeScope() const { return _scope; }
    // The window's snack bars, shared by every screen.
    ui::SnackBarMessenger* messenger() const { return _messenger; }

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
};

// The placeholder home until the start-up screens exist.
QWidget* placeholderHome(const AppServices&, const BootConnectSettings&, QWidget* parent);

}  // namespace corvane::screens
