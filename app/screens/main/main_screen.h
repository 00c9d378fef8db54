#pragma once

#include "platform/timers/timer_handle.h"
#include "screens/main/shell/main_frame.h"
#include "screens/main/shell/main_frame_rules.h"
#include "screens/main/shell/main_screen_deps.h"
#include "screens/main/shell/main_screen_state.h"
#include "screens/main/shell/main_shell.h"
#include "services/alerts/emergency_carry.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The shell declares the session's services and the ui types it hands out.
namespace corvane::services {
class ArrivalsDesk;
class PageRoomStateSource;
}  // namespace corvane::services

namespace corvane::screens {

// The working screen the start-up screens hand over to. From the hand-over on it
// keeps the session's services (the page service, the signal store, the transport, the
// heartbeat service and the arrivals desk the session made beside them) and retires them
// when it goes; the desk goes last, once the session's roads have closed.
//
// The screen is a frame of slots (header items, banner, room band, strip, view,
// actions, history pane, bottom bars, and an overlay above everything); each
// part of the screen is a component mounted into its slot that follows the
// state object's signals and the shell's events. The screen is the composition
// root: the only one that knows its parts, it hands each the shell and wires
// what one part needs of another.
class BoardPane;
class MainHeader;
class MainCloudProbe;
class MainIncoming;
class MainRooms;
class MainSettingsLoader;
class MainViewsMount;

class MainScreen : public QWidget {
    Q_OBJECT

public:
    MainScreen(std::unique_ptr<services::SignalRPageService> pageService,
               std::unique_ptr<services::SignalStore> signalStore, std::unique_ptr<services::LanTransport> lan,
               bool startedWithoutCloud, std::unique_ptr<services::HeartbeatService> heartbeat,
               std::unique_ptr<services::ArrivalsDesk> desk, MainScreenDeps deps, QWidget* parent = nullptr);
    ~MainScreen() override;

    // The handed-over services.
    services::SignalRPageService& pageService() const { return *_pageService; }
    services::SignalStore& signalStore() const { return *_signalStore; }
    services::LanTransport* lan() const { return _lan.get(); }
    // The session's arrivals desk, which the screen's incoming part and mini window show.
    services::ArrivalsDesk& desk() const;
    // The route back replaced the screen: its session and transport go on hearing after it
    // went, until the next session hears (what they hear of an emergency is carried).
    void keepRoadsUntilHandedOver();
    bool keepsRoads() const { return static_cast<bool>(_departure); }
    bool startedWithoutCloud() const { return _startedWithoutCloud; }
    services::HeartbeatService& heartbeat() const { return *_heartbeat; }
    const MainScreenDeps& deps() const { return _deps; }

    // What the screen's parts reach, and its events.
    MainShell& shell() const;
    MainScreenState& state() { return _state; }
    const MainScreenState& state() const { return _state; }
    platform::PreferenceStore& prefs() const { return *_deps.prefs; }
    ui::Navigator* navigator() const { return _deps.navigator; }
    ui::SnackBarMessenger* messenger() const { return _deps.messenger; }
    services::WindowService* windowService() const { return _deps.window; }
    platform::TimerSource& timers() const { return *_timers; }
    std::chrono::milliseconds now() const;
    bool touchLook() const { return _deps.touchLook; }
    platform::AlertPlayer& audioPlayer() const { return *_audioPlayer; }
    CloudRouteBackGate& routeBackGate() const { return *_deps.routeBackGate; }
    // Late: made on first use.
    services::AudioPrimer& primer();
    services::RoomStateRecorder& roomStateRecorder();
    bool hasRoomStateRecorder() const { return static_cast<bool>(_roomStateRecorder); }
    // The failure, undo and note bars at the bottom, shared by the screen's parts.
    ui::BottomBars& bottomBars();

    // The frame and its slots.
    MainFrame* frame() const { return _frame; }
    MainHeader* header() const { return _header; }
    // Incoming pages: alerts, banner, takeover, acknowledgements and quick replies.
    MainIncoming* incoming() const { return _incoming; }
    // The room band, the room picker and the people on the floor.
    MainRooms* rooms() const { return _rooms; }
    MainViewsMount* views() const { return _views; }
    // The start-up's settings loader and cloud probe.
    MainSettingsLoader* settingsLoader() const { return _settings; }
    MainCloudProbe* cloudProbe() const { return _cloudProbe; }
    // The warm-up or its cool-down is waiting.
    bool warmUpPending() const { return _warmUpTimer.isActive(); }
    // The board: its layout, picks, compose field, actions and send.
    BoardPane* board() const { return _board; }
    // Above everything: the emergency takeover and the compact panel, which
    // take the whole screen while they show.
    MainSlot* overlaySlot() const { return _overlay; }

    // Shows and hides the frame's regions by its rules; runs on every change
    // they depend on (size, view, options, incoming page, picked room).
    void refreshFrame();
    MainFrameInputs frameInputs() const;

    // Alive, not disposed and the top screen of its navigator (or in none yet).
    bool isShown() const;
    bool isDisposed() const { return _disposed; }
    // Stream subscriptions made at initialisation, in the order made.
    int subscriptionCount() const { return int(_subscriptions.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Shell;

    void _mountUpdateNotice();
    void _initialise();
    void _subscribe();
    void _onChannelUpdates();
    void _onLayoutUpdates(const QString& layoutId);
    void _onConnectionState(int state);
    void _onApplicationState(Qt::ApplicationState state);
    void _onResume();
    // The screen is on top again: what its streams said meanwhile is caught up.
    void _onShownAgain();
    void _warmUp();
    void _onPrimerChanged();
    void _onSessionExpired();
    void _dispose();
    void _retireServices();
    // Work that must run to its end after the screen went (disposals).
    void _startLastWork(QCoro::Task<void> task, QString what);

    // Declared so that destruction runs signal store, transport, heartbeat, then the
    // page service (which takes its coordinator and session with it).
    std::unique_ptr<services::SignalRPageService> _pageService;
    std::unique_ptr<services::HeartbeatService> _heartbeat;
    std::unique_ptr<services::LanTransport> _lan;
    std::unique_ptr<services::SignalStore> _signalStore;
    // The session's, made beside the services above; retired with them, after them.
    std::unique_ptr<services::ArrivalsDesk> _desk;
    // The desk the screen's parts show, while it lives (its retirement outlives the screen).
    QPointer<services::ArrivalsDesk> _shownDesk;
    bool _startedWithoutCloud = false;
    MainScreenDeps _deps;
    std::shared_ptr<platform::TimerSource> _timers;

    MainScreenState _state;
    // The 5 s warm-up, later the 600 ms cool-down.
    platform::TimerHandle _warmUpTimer;
    std::unique_ptr<platform::AlertPlayer> _audioPlayer;
    std::unique_ptr<services::AudioPrimer> _primer;
    std::unique_ptr<services::PageRoomStateSource> _roomStateSource;
    std::unique_ptr<services::RoomStateRecorder> _roomStateRecorder;
    std::unique_ptr<ui::BottomBars> _bottomBars;

    MainFrame* _frame;
    MainSlot* _overlay;
    MainSettingsLoader* _settings = nullptr;
    MainCloudProbe* _cloudProbe = nullptr;
    MainHeader* _header = nullptr;
    MainIncoming* _incoming = nullptr;
    MainRooms* _rooms = nullptr;
    MainViewsMount* _views = nullptr;
    BoardPane* _board = nullptr;

    QList<QMetaObject::Connection> _subscriptions;
    QMetaObject::Connection _lifecycle;
    QMetaObject::Connection _navigation;
    QMetaObject::Connection _windowListener;
    QMetaObject::Connection _primerListener;
    bool _disposed = false;
    // What the streams said while another screen covered this one.
    std::optional<services::PageConnectionState> _lastConnectionState;
    bool _channelsMissed = false;
    bool _layoutWantedMissed = false;
    QStringList _layoutsMissed;
    bool _expiryHandled = false;
    // Held from the route back until the screen's roads close after the next session hears.
    std::shared_ptr<services::EmergencyCarry::Departure> _departure;
    // The last return-to-the-foreground sweep of the local network.
    std::optional<std::chrono::milliseconds> _lastLanSweepAt;
    // Last: it goes first, so a part that holds it never reaches a screen half gone.
    std::unique_ptr<Shell> _shell;
};

}  // namespace corvane::screens
