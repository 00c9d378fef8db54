#pragma once

#include "screens/main/shell/main_frame.h"
#include "screens/main/shell/main_screen_deps.h"
#include "screens/main/shell/main_screen_state.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

namespace corvane::platform {
class AlertPlayer;
class PreferenceStore;
class TimerSource;
}  // namespace corvane::platform
namespace corvane::services {
class ArrivalsDesk;
class AudioPrimer;
class DesktopWindowState;
class HeartbeatService;
class LanTransport;
class RoomStateRecorder;
class SignalRPageService;
class SignalStore;
class WindowService;
}  // namespace corvane::services
namespace corvane::ui {
class BottomBars;
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

// What every part of the main screen shares, and the only way a part reaches the
// screen: the session's services, the screen's options and link state, the
// frame and its slots, and the screen's events. The screen (the composition
// root) implements it; parts never see the screen itself or each other.
class MainShell : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~MainShell() override = default;

    // The session's services the screen was handed.
    virtual services::SignalRPageService& pageService() const = 0;
    virtual services::SignalStore& signalStore() const = 0;
    virtual services::HeartbeatService& heartbeat() const = 0;
    virtual services::LanTransport* lan() const = 0;
    // The session's arrivals desk: what each page, acknowledgement and emergency does.
    virtual services::ArrivalsDesk& desk() const = 0;
    // The route back replaced the screen: its session and transport go on hearing after it
    // went, until the next session hears (what they hear of an emergency is carried).
    virtual void keepRoadsUntilHandedOver() = 0;
    virtual bool startedWithoutCloud() const = 0;
    virtual const MainScreenDeps& deps() const = 0;

    // The screen's options and link state.
    virtual MainScreenState& state() const = 0;
    virtual std::chrono::milliseconds now() const = 0;
    virtual platform::TimerSource& timers() const = 0;
    virtual platform::AlertPlayer& audioPlayer() const = 0;
    virtual CloudRouteBackGate& routeBackGate() const = 0;
    // Late: made on first use.
    virtual services::AudioPrimer& primer() = 0;
    virtual services::RoomStateRecorder& roomStateRecorder() = 0;
    virtual bool hasRoomStateRecorder() const = 0;
    // The failure, undo and note bars at the bottom.
    virtual ui::BottomBars& bottomBars() = 0;

    // The screen as a widget (dialogs open over it; its size), its frame and the
    // overlay above everything.
    virtual QWidget& widget() const = 0;
    virtual MainFrame* frame() const = 0;
    virtual MainSlot* overlaySlot() const = 0;

    // Alive, not disposed and the top screen of its navigator (or in none yet).
    virtual bool isShown() const = 0;
    virtual bool isDisposed() const = 0;

    // The options, account settings, quick replies, room states and wake lock
    // read again, then the board's layout (after the setup screen closed).
    virtual QCoro::Task<void> reloadSettings() = 0;

    platform::PreferenceStore& prefs() const { return *deps().prefs; }
    ui::Navigator* navigator() const { return deps().navigator; }
    ui::SnackBarMessenger* messenger() const { return deps().messenger; }
    services::WindowService* windowService() const { return deps().window; }
    bool touchLook() const { return deps().touchLook; }
    const services::SessionHttp& http() const { return deps().http; }

    // Asks whoever loads them for the board's layout or the quick replies again.
    void requestMainLayout() { emit mainLayoutWanted(); }
    void requestQuickReplies() { emit quickRepliesWanted(); }
    // Tells the parts that follow them that the channels or their selection changed here.
    void announceChannelsChanged() { emit channelsChanged(); }

signals:
    // The board's layout should load again (send channel changed or rebound, its layout changed).
    void mainLayoutWanted();
    // A layout changed (its id), after the screen's own handling.
    void layoutChanged(const QString& layoutId);
    // The channel list changed: the emergency layout and known emergency ids may be stale.
    void emergencyRefreshWanted();
    // The quick replies should load again (the account's defaults were seeded).
    void quickRepliesWanted();
    // The application came back to the foreground.
    void resumed();
    void desktopWindowStateChanged(const corvane::services::DesktopWindowState& state);
    // The page service's channels, selection or send channel changed.
    void channelsChanged();
    // The audio primer's state changed (the sound chip and the compact panel follow it).
    void primerChanged();
    // The screen is releasing what it holds: parts stop their own work.
    void disposing();
};

}  // namespace corvane::screens
