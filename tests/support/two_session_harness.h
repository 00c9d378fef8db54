#pragma once

// Two complete sessions of the sample office in one test process: the local
// backend in-process on 127.0.0.1, and for each computer its own in-memory
// preferences and credentials, a signed-in page service with its hub, a signal
// store, a local-network transport on its own loopback address (127.0.0.2 and
// 127.0.0.3), and the main screen's incoming controller with fake sound, toast
// and window ports, an overlay on a screen inside a navigator, and snack bars.

#include "backend/local_backend.h"
#include "models/signals/signal_notification.h"
#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "support/fake_alert_player.h"
#include "support/fake_toast_ops.h"
#include "support/fake_window_ops.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace corvane::services {
class HeartbeatService;
class LanTransport;
class SignalRPageService;
class SignalStore;
class TokenRefresher;
class WindowService;
}  // namespace corvane::services
namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui
namespace corvane::screens {
class IncomingBannerView;
class IncomingController;
class IncomingOverlay;
class IncomingReplyGridView;
class IncomingTakeoverView;
class MainScreen;
}  // namespace corvane::screens

namespace corvane::testing {

struct LanTestKeys;

// The sample office's ids and logins.
struct SampleOffice {
    static inline const QString account = QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438");
    static inline const QString master = QStringLiteral("6b0d549b-6f03-475a-9600-a35a099950d8");
    static inline const QString emergency = QStringLiteral("8d116ece-1738-47d9-bd9c-172411e20b8f");
    static inline const QString seedFile = QStringLiteral(CORVANE_SOURCE_DIR "/testing/backend/sample-office.json");
};

// One computer of the office.
struct OfficeSession {
    QString deviceId;
    QString email;
    QString password;
    QString address;  // its loopback address for the local network

    platform::MemoryPreferenceStore prefs;
    platform::MemoryCredentialStore credentials;
    QString token;
    std::unique_ptr<services::TokenRefresher> refresher;
    // The session's services; the main screen owns them once it is mounted.
    services::SignalRPageService* service = nullptr;
    services::SignalStore* store = nullptr;
    services::LanTransport* lan = nullptr;
    std::unique_ptr<services::HeartbeatService> ownHeartbeat;
    std::unique_ptr<services::SignalRPageService> ownService;
    std::unique_ptr<services::SignalStore> ownStore;
    std::unique_ptr<services::LanTransport> ownLan;

    // The ports the incoming controller alerts through.
    FakeAlertPlayer player;
    std::shared_ptr<FakeToastOps::Record> toasts = std::make_shared<FakeToastOps::Record>();
    FakeWindowOps windowOps;
    std::unique_ptr<services::WindowService> window;

    // The window: a navigator whose root is the main screen, or a plain screen
    // that the incoming overlay covers.
    std::unique_ptr<QWidget> root;
    ui::Navigator* navigator = nullptr;
    QWidget* screen = nullptr;
    ui::SnackBarMessenger* messenger = nullptr;
    screens::MainScreen* mainScreen = nullptr;
    screens::IncomingController* incoming = nullptr;
    std::unique_ptr<screens::IncomingController> ownIncoming;
    screens::IncomingOverlay* overlay = nullptr;
    // Where the incoming page shows, either way.
    screens::IncomingBannerView* bannerView = nullptr;
    screens::IncomingTakeoverView* takeoverView = nullptr;
    screens::IncomingReplyGridView* replyGridView = nullptr;

    // Everything the coordinator let through, in order.
    QList<models::NotifySignalBroadcasted> pages;
    QList<models::NotifySignalAcknowledged> acks;
    // Every snack bar text shown.
    QStringList bars;

    OfficeSession();
    ~OfficeSession();

    int pagesWithId(const QString& id) const;
    int acksOf(const QString& id) const;
    // The signal ids of the pages that went through `incoming` (set, not cleared).
    QStringList incomingSeen;
};

class TwoSessionHarness {
public:
    struct Options {
        bool lan = true;
        // Each session's main screen owns its services and its incoming part;
        // without it the incoming controller and its overlay stand alone.
        bool mainScreen = true;
        // Called for each session before it connects (preferences, hooks).
        std::function<void(OfficeSession&)> prepare;
    };

    TwoSessionHarness();
    ~TwoSessionHarness();

    // Starts the backend and both sessions; false (with a test failure) when any step fails.
    bool start(Options options);
    bool start() { return start(Options{}); }
    // Stops, then restarts, the hub's push: negotiations fail and live connections drop.
    void stopHub();
    // Lets the hub take connections again; the sessions reconnect on their own.
    void restartHub();
    bool lanPaired() const;

    backend::LocalBackend& backend() { return *_backend; }
    OfficeSession& first() { return *_a; }
    OfficeSession& second() { return *_b; }

    // Sends a page from `from` on its send channel; its signal id once posted, empty on failure.
    QString sendPage(OfficeSession& from, const QString& text);
    QString sendEmergency(OfficeSession& from, const QString& text);

    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 8000);

private:
    bool setUp(OfficeSession& s, const Options& options);
    bool startLan(OfficeSession& s, int port);
    void mountMainScreen(OfficeSession& s);
    void mountIncoming(OfficeSession& s);
    bool pairLan();
    void tearDown(OfficeSession& s);

    std::unique_ptr<backend::LocalBackend> _backend;
    std::unique_ptr<LanTestKeys> _keys;
    std::unique_ptr<OfficeSession> _a;
    std::unique_ptr<OfficeSession> _b;
    int _lanPort = 0;
};

}  // namespace corvane::testing
