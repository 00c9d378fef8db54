#pragma once

#include "screens/app_entry.h"
#include "screens/corv_demo_app.h"

#include <QObject>
#include <QPointer>

#include <memory>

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
};

}  // namespace corvane::screens
