#pragma once

#include "models/layout/packs.h"
#include "platform/life_token.h"
#include "screens/corv_demo_app.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane::engine {
class EngineHost;
}
namespace corvane::platform {
class CredentialStore;
class LastWork;
class UrlOpener;
class WindowOps;
}  // namespace corvane::platform
namespace corvane::services {
class AccountCurrent;
class BackendRefusal;
class LanSharedRing;
class TokenRefresher;
}  // namespace corvane::services

namespace corvane::screens {

// The start-up steps, in order; each begins once the previous one finished.
struct StartupSteps {
    std::function<QCoro::Task<void>()> restoreWindow;
    std::function<QCoro::Task<void>()> settleSimpleMode;
    std::function<QCoro::Task<models::ThemePack>()> readThemePack;
    // The bound of the settle and of the theme read.
    std::chrono::milliseconds bound{400};
};

// Restores the window, settles simple mode and reads the theme pack, the last
// two bounded; answers the pack to start with (classicDim when the read failed
// or ran out of time; a later answer is ignored). Never fails.
QCoro::Task<models::ThemePack> runStartup(StartupSteps steps);

// Test seams of the entry; production leaves them empty.
struct AppEntryOptions {
    std::function<QCoro::Task<models::ThemePack>()> readThemePack;
    std::function<QCoro::Task<void>()> settleSimpleMode;
    // The bound of the settle and of the theme read; the start-up's own when empty.
    std::optional<std::chrono::milliseconds> startupBound;
};

// The run's services, owned by the host's root container, and the root once shown.
class AppEntry final : public QObject {
    Q_OBJECT

public:
    AppEntry(engine::EngineHost& host, AppEntryOptions options);
    ~AppEntry() override;

    const AppServices& services() const { return _services; }
    CorvDemoApp* root() const { return _root; }

    QCoro::Task<void> run();
    // The run ends: the screens go while the stores their last work reads still
    // live, and that work gets the event loop until it ended (bounded).
    void finish();

signals:
    void rootShown(corvane::screens::CorvDemoApp* root);

private:
    engine::EngineHost* _host;
    // Made first, so it is the last to go.
    std::unique_ptr<platform::LastWork> _lastWork;
    AppEntryOptions _options;
    AppServices _services;
    std::unique_ptr<platform::WindowOps> _windowOps;
    std::unique_ptr<services::WindowService> _window;
    std::unique_ptr<platform::CredentialStore> _credentials;
    std::unique_ptr<services::AccountCurrent> _account;
    std::unique_ptr<services::LanSharedRing> _lanRing;
    std::unique_ptr<services::TokenRefresher> _refresher;
    std::unique_ptr<services::BackendRefusal> _refusal;
    std::unique_ptr<platform::UrlOpener> _urlOpener;
    QPointer<CorvDemoApp> _root;
    platform::LifeToken _life;
};

// A quit never waits longer than this for what is still on its way.
inline constexpr std::chrono::milliseconds kLastWorkBound{5000};
// Of it, the work that needs the screens (setup's writes) gets this much before they go.
inline constexpr std::chrono::milliseconds kScreenWorkBound{1500};

// The end of a run: the work that needs the screens, then the screens (`root` is
// deleted), then the rest of the last work, then the HTTP requests still waiting for
// their answer or their caller, all within `bound`. What did not end in time is named
// in the log. True when no last work was left running.
bool finishRun(QWidget* root, platform::LastWork& work, std::chrono::milliseconds bound = kLastWorkBound);

// The application entry: makes the run's services from the host, runs the
// start-up and shows the root in the host's container. Returns at the first
// wait; the rest runs on the event loop. The root is announced by rootShown.
AppEntry* startApplication(engine::EngineHost& host, AppEntryOptions options = {});

}  // namespace corvane::screens
