#pragma once

#include "screens/sign_out.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::services {
class HeartbeatService;
class LanTransport;
class SignalRPageService;
class SignalStore;
class WindowService;
}  // namespace corvane::services
namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

// What the main screen takes from the application root besides the session's services.
struct MainScreenDeps {
    platform::PreferenceStore* prefs = nullptr;
    ui::Navigator* navigator = nullptr;
    ui::SnackBarMessenger* messenger = nullptr;
    services::WindowService* window = nullptr;
    // Ends the session (expired sign-in, refused layout).
    SignOutDeps signOut;
    // A fresh boot screen: the route back once the cloud answers a session started without it.
    std::function<QWidget*()> makeBootScreen;
};

// The working screen the start-up screens hand over to. From the hand-over on it
// owns the page service, the signal store, the transport and the heartbeat service.
class MainScreen : public QWidget {
    Q_OBJECT

public:
    MainScreen(std::unique_ptr<services::SignalRPageService> pageService,
               std::unique_ptr<services::SignalStore> signalStore, std::unique_ptr<services::LanTransport> lan,
               bool startedWithoutCloud, std::unique_ptr<services::HeartbeatService> heartbeat, MainScreenDeps deps,
               QWidget* parent = nullptr);
    ~MainScreen() override;

    services::SignalRPageService& pageService() const { return *_pageService; }
    services::SignalStore& signalStore() const { return *_signalStore; }
    services::LanTransport* lan() const { return _lan.get(); }
    bool startedWithoutCloud() const { return _startedWithoutCloud; }
    services::HeartbeatService& heartbeat() const { return *_heartbeat; }
    const MainScreenDeps& deps() const { return _deps; }

private:
    // Declared so that destruction runs signal store, transport, heartbeat, then the
    // page service (which takes its coordinator and session with it).
    std::unique_ptr<services::SignalRPageService> _pageService;
    std::unique_ptr<services::HeartbeatService> _heartbeat;
    std::unique_ptr<services::LanTransport> _lan;
    std::unique_ptr<services::SignalStore> _signalStore;
    bool _startedWithoutCloud = false;
    MainScreenDeps _deps;
};

}  // namespace corvane::screens
