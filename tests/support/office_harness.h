#pragma once

// Complete sessions of the sample office in one process: the local backend
// in-process on 127.0.0.1, and for each computer its own in-memory preferences
// and credentials, a signed-in page service with its hub, a signal store, a
// local-network transport on its own loopback address (127.0.0.2, .3, …), and
// the main screen's incoming controller with fake sound, toast and window
// ports, an overlay on a screen inside a navigator, and snack bars.
//
// Faults an office has can be put on it: the hub stopped, the backend
// restarted from its state file, a computer cut from the local network, from
// the hub or from both, a session closed and opened again from its stores.

#include "backend/local_backend.h"
#include "models/signals/signal_notification.h"
#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "support/fake_alert_player.h"
#include "support/fake_toast_ops.h"
#include "support/fake_window_ops.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::services {
class HeartbeatService;
class LanTransport;
class SignalRPageService;
class SignalStore;
class TokenRefresher;
class WindowService;
}  // namespace corvane::services
namespace corvane::services {
class ArrivalsDesk;
}  // namespace corvane::services
namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui
namespace corvane::screens {
class IncomingBannerView;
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
    static inline const QString everyone = QStringLiteral("36f675cc-81e7-4ef5-a8e2-5d940ed90475");
    static inline const QString hygiene = QStringLiteral("90c192cf-d3ac-44af-8f21-ddb66cad4a26");
    static inline const QString doctors = QStringLiteral("a170b338-3926-4059-b28c-105d1fb17c23");
    static inline const QString seedFile = QStringLiteral(CORVANE_SOURCE_DIR "/testing/backend/sample-office.json");
};

// Which way a copy of a page came in.
enum class ArrivalPath { hub, lan };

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
    services::ArrivalsDesk* incoming = nullptr;
    std::unique_ptr<services::ArrivalsDesk> ownIncoming;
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

    // Faults: while cut, nothing this computer sends reaches the local network
    // and every frame that reaches it is lost.
    bool lanCut = false;
    // Observers for a whole day's count; each may be left empty.
    // A page left this computer (before the backend heard of it).
    std::function<void(OfficeSession&, const models::NotifySignalBroadcasted&)> onSent;
    // A copy reached the coordinator by a path, taken or refused as a repeat.
    std::function<void(OfficeSession&, const QString& signalId, ArrivalPath path, bool accepted)> onOffered;
    // A page reached the screen's alert path (banner, sound, toast).
    std::function<void(OfficeSession&, const models::NotifySignalBroadcasted&)> onAlerted;
    // A status page reached the room states.
    std::function<void(OfficeSession&, const models::NotifySignalBroadcasted&)> onRoomState;
    std::function<void(OfficeSession&, const models::NotifySignalAcknowledged&)> onAck;
    // Whether `pages` and `acks` keep a copy of each arrival (a long day counts instead).
    bool keepArrivals = true;
    // Set while a frame from the local network is being delivered.
    bool deliveringFromLan = false;

    OfficeSession();
    ~OfficeSession();

    int pagesWithId(const QString& id) const;
    int acksOf(const QString& id) const;
    // The signal ids of the pages that went through `incoming` (set, not cleared).
    QStringList incomingSeen;
};

// Who one computer is.
struct ComputerSpec {
    QString deviceId;
    QString email;
    QString password;
    QString address;
};

class OfficeHarness {
public:
    struct Options {
        bool lan = true;
        // Each session's main screen owns its services and its incoming part;
        // without it the incoming controller and its overlay stand alone.
        bool mainScreen = true;
        // Seeds each session's history after its connect, as the boot screen does.
        bool seedHistory = false;
        // When set, the backend keeps its state in this file and can be restarted from it.
        QString statePath;
        // Called for each session before it connects (preferences, hooks).
        std::function<void(OfficeSession&)> prepare;
        // Called for each session before anything of it is made (again before a reopen).
        std::function<void(OfficeSession&)> opening;
        // Called for each session once it runs (again after a reopen).
        std::function<void(OfficeSession&)> opened;
    };
    using FailureSink = std::function<void(const QString&)>;

    // `computers` from 127.0.0.2 on; the sink hears why a step failed.
    OfficeHarness(QList<ComputerSpec> computers, FailureSink fail);
    ~OfficeHarness();

    // The computers of the sample office: the first signs in as the owner, the others as the front desk.
    static QList<ComputerSpec> sampleComputers(int count);

    // Starts the backend and every session; false (through the sink) when any step fails.
    bool start(Options options);
    // Stops, then restarts, the hub's push: negotiations fail and live connections drop.
    void stopHub();
    // Lets the hub take connections again; the sessions reconnect on their own.
    void restartHub();
    // Stops the backend (its state file written) and starts a new one from that file on
    // the same port; in between every request of the sessions fails.
    void stopBackend();
    bool startBackend();
    bool restartBackend() {
        stopBackend();
        return startBackend();
    }
    // The computer's hub connection drops and it cannot make another until let back.
    void cutFromHub(OfficeSession& s, bool cut);
    void cutFromLan(OfficeSession& s, bool cut) { s.lanCut = cut; }
    // Closes the computer's session (its screen disposes the services) and opens it
    // again from its stores: preferences and credentials as they were.
    void closeSession(OfficeSession& s);
    bool reopenSession(OfficeSession& s);
    bool isOpen(const OfficeSession& s) const { return s.service != nullptr; }
    // Every open computer's transport holds an authenticated connection each way
    // with every other open one.
    bool lanPaired() const;
    // Sends beacons between every pair of open computers and waits until paired.
    bool pairLan();
    int hubConnections() const;

    backend::LocalBackend& backend() { return *_backend; }
    int size() const { return int(_sessions.size()); }
    OfficeSession& session(int i) { return *_sessions.at(std::size_t(i)); }

    // Sends a page from `from` on its send channel; its signal id once posted, empty on failure.
    QString sendPage(OfficeSession& from, const QString& text);
    QString sendEmergency(OfficeSession& from, const QString& text);

    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 8000);

private:
    bool signIn(OfficeSession& s);
    bool open(OfficeSession& s);
    bool startLan(OfficeSession& s, int port);
    void mountMainScreen(OfficeSession& s);
    void mountIncoming(OfficeSession& s);
    bool paired(const OfficeSession& a, const OfficeSession& b) const;
    void tearDown(OfficeSession& s);
    bool fail(const QString& why);

    FailureSink _fail;
    Options _options;
    std::unique_ptr<backend::LocalBackend> _backend;
    quint16 _backendPort = 0;
    std::unique_ptr<LanTestKeys> _keys;
    std::vector<std::unique_ptr<OfficeSession>> _sessions;
    int _lanPort = 0;
    QSet<QString> _hubCut;
};

}  // namespace corvane::testing
