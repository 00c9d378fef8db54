#include "screens/main/main_screen.h"

#include "platform/audio/qt_alert_player.h"
#include "platform/bounded_task.h"
#include "platform/last_work.h"
#include "platform/timers/timer_source.h"
#include "platform/unawaited_task.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/header/main_header.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_board_mount.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/shell/main_log.h"
#include "screens/main/startup/main_cloud_probe.h"
#include "screens/main/startup/main_settings_loader.h"
#include "screens/main/startup/main_wake_lock.h"
#include "screens/main/views/view_area.h"
#include "screens/main/views/view_modes.h"
#include "services/alerts/audio_primer.h"
#include "services/app/app_info.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_options_service.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/incoming/arrivals_desk.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"
#include "services/rooms/room_state_recorder.h"
#include "services/window/window_service.h"
#include "ui/bottom_bars.h"
#include "ui/navigator.h"
#include "widgets/update_notice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

namespace corvane::screens {

namespace {

// The floor plan and room list are built out of sight from this long after start.
constexpr std::chrono::milliseconds kWarmUpDelay{5000};
// ...until this long after the next frame.
constexpr std::chrono::milliseconds kWarmUpCoolDown{600};
constexpr std::chrono::milliseconds kPrimerTimeout{8000};
constexpr std::chrono::milliseconds kLanSweepSpacing{60000};
constexpr int kUpdateNoticeBottomGap = 10;

// The session's device options, or the screen's own when the caller gave none.
MainScreenDeps withDeviceOptions(MainScreenDeps deps) {
    if (!deps.deviceOptions && deps.prefs)
        deps.deviceOptions = std::make_shared<services::DeviceOptionsService>(*deps.prefs);
    return deps;
}

std::chrono::milliseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// Keeps the services until their own disposal has run to its end, then
// releases them: the desk (it listens to the coordinator and reads the store) and the
// signal store first, the page service (with its coordinator and session) last.
QCoro::Task<void> retire(std::unique_ptr<services::SignalStore> signalStore,
                         std::unique_ptr<services::SignalRPageService> pageService,
                         std::unique_ptr<services::HeartbeatService> heartbeat,
                         std::unique_ptr<services::ArrivalsDesk> desk) {
    if (signalStore) signalStore->dispose();
    if (pageService) {
        try {
            co_await pageService->dispose();
        } catch (...) {
            // Disposal goes on: nothing waits for the service any more.
        }
    }
    if (heartbeat) heartbeat->dispose();
    desk.reset();
    signalStore.reset();
    heartbeat.reset();
    pageService.reset();
}

QCoro::Task<void> retireTransport(std::unique_ptr<services::LanTransport> lan) {
    if (lan) co_await lan->dispose();
}

// The route back: the session's roads hear on until a newer session hears or starts its
// own transport, at most this long (the boot screen's whole connect and more)...
constexpr std::chrono::milliseconds kHandOverBound{45000};
// ...then the transport gets this long to close before the services go anyway.
constexpr std::chrono::milliseconds kDepartingLanClose{2000};

QCoro::Task<void> retireAfterHandOver(std::shared_ptr<services::EmergencyCarry::Departure> departure,
                                      QPointer<services::EmergencyCarry> carry,
                                      std::unique_ptr<services::LanTransport> lan,
                                      std::unique_ptr<services::SignalStore> signalStore,
                                      std::unique_ptr<services::SignalRPageService> pageService,
                                      std::unique_ptr<services::HeartbeatService> heartbeat,
                                      std::unique_ptr<services::ArrivalsDesk> desk) {
    // The history goes at once; the coordinator, the session, its desk and the transport hear on.
    if (signalStore) signalStore->dispose();
    try {
        co_await platform::boundedBy(departure->handedOver(), kHandOverBound, QStringLiteral("hand-over"));
    } catch (const platform::TimeoutError&) {
        qCInfo(lcMain).noquote() << "no newer session heard: the departing roads close.";
    }
    if (lan) {
        try {
            co_await platform::boundedBy(retireTransport(std::move(lan)), kDepartingLanClose,
                                         QStringLiteral("LAN transport close"));
        } catch (const platform::TimeoutError&) {
            // It goes on closing; the services go meanwhile.
        }
    }
    if (carry) carry->departed(departure);
    co_await retire(std::move(signalStore), std::move(pageService), std::move(heartbeat), std::move(desk));
}

// The account's settings read again after the setup screen closed; the board's layout
// last. The device options need no reading: the screen follows their service.
QCoro::Task<void> reloadSettingsOf(QPointer<MainScreen> screen) {
    if (!screen) co_return;
    platform::startUnawaited(screen->settingsLoader()->loadAccountSettings(), QStringLiteral("Account settings"));
    screen->shell().requestQuickReplies();
    co_await screen->roomStateRecorder().refresh();
    if (!screen) co_return;
    screen->shell().requestMainLayout();
}

}  // namespace

// The screen as its parts see it.
class MainScreen::Shell final : public MainShell {
public:
    explicit Shell(MainScreen& screen) : _screen(screen) {}

    services::SignalRPageService& pageService() const override { return _screen.pageService(); }
    services::SignalStore& signalStore() const override { return _screen.signalStore(); }
    services::ArrivalsDesk& desk() const override { return _screen.desk(); }
    services::HeartbeatService& heartbeat() const override { return _screen.heartbeat(); }
    services::LanTransport* lan() const override { return _screen.lan(); }
    void keepRoadsUntilHandedOver() override { _screen.keepRoadsUntilHandedOver(); }
    bool startedWithoutCloud() const override { return _screen.startedWithoutCloud(); }
    const MainScreenDeps& deps() const override { return _screen.deps(); }
    MainScreenState& state() const override { return _screen._state; }
    std::chrono::milliseconds now() const override { return _screen.now(); }
    platform::TimerSource& timers() const override { return _screen.timers(); }
    platform::AlertPlayer& audioPlayer() const override { return _screen.audioPlayer(); }
    CloudRouteBackGate& routeBackGate() const override { return _screen.routeBackGate(); }
    services::AudioPrimer& primer() override { return _screen.primer(); }
    services::RoomStateRecorder& roomStateRecorder() override { return _screen.roomStateRecorder(); }
    bool hasRoomStateRecorder() const override { return _screen.hasRoomStateRecorder(); }
    ui::BottomBars& bottomBars() override { return _screen.bottomBars(); }
    QWidget& widget() const override { return _screen; }
    MainFrame* frame() const override { return _screen.frame(); }
    MainSlot* overlaySlot() const override { return _screen.overlaySlot(); }
    bool isShown() const override { return _screen.isShown(); }
    bool isDisposed() const override { return _screen.isDisposed(); }
    QCoro::Task<void> reloadSettings() override { return reloadSettingsOf(QPointer<MainScreen>(&_screen)); }

private:
    MainScreen& _screen;
};

MainScreen::MainScreen(std::unique_ptr<services::SignalRPageService> pageService,
                       std::unique_ptr<services::SignalStore> signalStore, std::unique_ptr<services::LanTransport> lan,
                       bool startedWithoutCloud, std::unique_ptr<services::HeartbeatService> heartbeat,
                       std::unique_ptr<services::ArrivalsDesk> desk, MainScreenDeps deps, QWidget* parent)
    : QWidget(parent),
      _pageService(std::move(pageService)),
      _heartbeat(std::move(heartbeat)),
      _lan(std::move(lan)),
      _signalStore(std::move(signalStore)),
      _desk(std::move(desk)),
      _shownDesk(_desk.get()),
      _startedWithoutCloud(startedWithoutCloud),
      _deps(withDeviceOptions(std::move(deps))),
      _timers(platform::timerSourceOr(_deps.timers)),
      _state(*_deps.deviceOptions),
      _frame(new MainFrame(this)),
      _overlay(new MainSlot(QStringLiteral("overlaySlot"), this)) {
    setObjectName(QStringLiteral("mainScreen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Main screen"));
    _shell = std::make_unique<Shell>(*this);
    if (!_deps.monotonicNow) _deps.monotonicNow = &steadyNow;
    if (!_deps.routeBackGate) _deps.routeBackGate = std::make_shared<CloudRouteBackGate>();
    if (!_deps.http) _deps.http = services::SessionHttp::on(_pageService->sharedNetTime());
    _audioPlayer = _deps.makeAudioPlayer
                       ? _deps.makeAudioPlayer()
                       : std::make_unique<platform::QtAlertPlayer>(QCoreApplication::applicationDirPath());
    _frame->setTouchLook(_deps.touchLook);
    // The screen's parts, before initialisation so they see its first events.
    _settings = new MainSettingsLoader(*_shell);
    _cloudProbe = new MainCloudProbe(*_shell);
    // The session's desk sounds through this screen's player while the screen shows it.
    _desk->lendSpeaker(_audioPlayer.get(), _deps.touchLook ? nullptr : &primer());
    _incoming = new MainIncoming(*_shell);
    _header = new MainHeader(*_shell, [incoming = QPointer<services::ArrivalsDesk>(_desk.get())] {
        return incoming ? incoming->incoming() : std::nullopt;
    });
    _rooms = new MainRooms(*_shell);
    _views = new MainViewsMount(*_shell, MainViewsParts{.rooms = *_rooms,
                                                        .incoming = *_desk,
                                                        .board = [this] { return _board; },
                                                        .refreshFrame = [this] { refreshFrame(); }});
    _board = mountBoard(*_shell, BoardMountParts{.incoming = *_desk,
                                                 .banner = _incoming->bannerView(),
                                                 .rooms = *_rooms,
                                                 .area = _views->area(),
                                                 .desktop = _views->desktop()});
    _mountUpdateNotice();
    connect(&_state, &MainScreenState::mainViewChanged, this, &MainScreen::refreshFrame);
    connect(&_state, &MainScreenState::deviceOptionsChanged, this, &MainScreen::refreshFrame);
    connect(_desk.get(), &services::ArrivalsDesk::incomingChanged, this, &MainScreen::refreshFrame);
    connect(_desk.get(), &services::ArrivalsDesk::incomingChanged, _header, &MainHeader::refreshContext);
    connect(_desk.get(), &services::ArrivalsDesk::incomingChanged, _cloudProbe,
            [this] { _cloudProbe->takeoverChanged(_shownDesk && _shownDesk->takeoverShowing()); });
    connect(&_rooms->actions(), &RoomStateActions::pickChanged, this, &MainScreen::refreshFrame);
    refreshFrame();
    _initialise();
}

MainScreen::~MainScreen() { _dispose(); }

MainShell& MainScreen::shell() const { return *_shell; }

services::ArrivalsDesk& MainScreen::desk() const { return *_shownDesk; }

void MainScreen::keepRoadsUntilHandedOver() {
    if (_deps.emergencyCarry && !_departure) _departure = _deps.emergencyCarry->departs();
}

std::chrono::milliseconds MainScreen::now() const { return _deps.monotonicNow(); }

services::AudioPrimer& MainScreen::primer() {
    if (!_primer) _primer = std::make_unique<services::AudioPrimer>(*_audioPlayer);
    return *_primer;
}

services::RoomStateRecorder& MainScreen::roomStateRecorder() {
    if (!_roomStateRecorder) {
        _roomStateSource = std::make_unique<services::PageRoomStateSource>(*_pageService);
        _roomStateRecorder = std::make_unique<services::RoomStateRecorder>(*_roomStateSource, *_deps.prefs);
    }
    return *_roomStateRecorder;
}

ui::BottomBars& MainScreen::bottomBars() {
    if (!_bottomBars) _bottomBars = std::make_unique<ui::BottomBars>(_deps.messenger);
    return *_bottomBars;
}

bool MainScreen::isShown() const {
    if (_disposed) return false;
    const ui::Navigator* navigator = ui::Navigator::of(this);
    return !navigator || !navigator->contains(this) || navigator->isCurrent(this);
}

void MainScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _frame->setGeometry(rect());
    _overlay->setGeometry(rect());
    refreshFrame();
}

MainFrameInputs MainScreen::frameInputs() const {
    MainFrameInputs in;
    in.window = size();
    in.touchLook = _deps.touchLook;
    const models::DeviceOptions& options = _state.options();
    in.simpleMode = options.simpleMode;
    in.view = _state.mainView();
    // The views part keeps the pane's state once it is made: the user toggles it there.
    in.historyPaneShown = _views ? _views->modes().historyPaneShown() : options.historyPaneShown;
    in.roomCardsOnMain = options.roomCardsOnMain;
    in.hasIncoming = _shownDesk && _shownDesk->incoming().has_value();
    in.roomPicked = _rooms && _rooms->actions().pickedRoom().has_value();
    return in;
}

void MainScreen::refreshFrame() {
    const MainFrameRegions regions = mainFrameRegions(frameInputs());
    _frame->viewToggleSlot()->setAllowed(regions.viewToggle);
    _frame->historyButtonSlot()->setAllowed(regions.historyButton);
    _frame->miniButtonSlot()->setAllowed(regions.miniButton);
    _frame->bannerSlot()->setAllowed(regions.banner);
    _frame->roomBandSlot()->setAllowed(regions.roomBand);
    _frame->stripSlot()->setAllowed(regions.strip);
    _frame->actionsSlot()->setAllowed(regions.actions);
    _frame->historyPaneSlot()->setAllowed(regions.historyPane);
}

void MainScreen::_mountUpdateNotice() {
    if (!_deps.urlOpener) return;
    auto* notice =
        new widgets::UpdateNotice(services::defaultAppInfo().value(QStringLiteral("version")), *_deps.urlOpener);
    MainSlot* slot = _frame->updateNoticeSlot();
    // The gap under the notice, only while it shows.
    slot->layout()->setContentsMargins(0, 0, 0, kUpdateNoticeBottomGap);
    slot->mount(notice);
    auto follow = [this, notice] {
        const auto& update = _heartbeat->update();
        notice->setLatest(update ? update->latest : std::nullopt);
    };
    connect(_heartbeat.get(), &services::HeartbeatService::updateChanged, notice, follow);
    follow();
}

void MainScreen::_initialise() {
    // 1. The application's lifecycle.
    _lifecycle = connect(qApp, &QGuiApplication::applicationStateChanged, this,
                         [this](Qt::ApplicationState state) { _onApplicationState(state); });
    if (_deps.navigator)
        _navigation = connect(_deps.navigator, &ui::Navigator::currentChanged, this, [this](QWidget* current) {
            if (current == this) _onShownAgain();
        });
    QPointer<MainShell> self(_shell.get());
    // 3. Device options: read once, followed from then on.
    platform::startUnawaited(_settings->loadDeviceOptions(), QStringLiteral("Device options"));
    // 4. The room-state recorder (created here).
    platform::startUnawaited(roomStateRecorder().start(), QStringLiteral("Room states start"));
    // The board: the cached layout, the first load, the emergency prefetch.
    _board->start();
    // 5. The warm-up.
    _warmUpTimer.startOnce(*_timers, kWarmUpDelay, [this] { _warmUp(); });
    // 6. The view and the account's settings.
    platform::startUnawaited(_settings->settleMainView(), QStringLiteral("Main view"));
    platform::startUnawaited(_settings->loadAccountSettings(), QStringLiteral("Account settings"));
    platform::startUnawaited(_settings->loadMyDeviceId(), QStringLiteral("Device id"));
    // 7. A session resumed from cache has not heard from the hub yet.
    if (_startedWithoutCloud) _state.setConnectionState(services::PageConnectionState::idle);
    // 8. The cloud probe of a resumed session.
    _cloudProbe->armIfResumed();
    platform::startUnawaited(applyWakeLock(self), QStringLiteral("Wake lock"));
    // 9. The desktop window's state.
    if (_deps.window)
        _windowListener = connect(_deps.window, &services::WindowService::windowStateChanged, _shell.get(),
                                  &MainShell::desktopWindowStateChanged);
    // 10. The streams.
    _subscribe();
    // 11. The audio probe, after the first frame.
    if (_deps.touchLook) return;
    _primerListener = connect(&primer(), &services::AudioPrimer::changed, this, [this] { _onPrimerChanged(); });
    primer().followPlayer();
    QTimer::singleShot(0, this, [this] {
        if (!isShown() || (_shownDesk && _shownDesk->incoming())) return;
        platform::startUnawaited(primer().attempt(false, kPrimerTimeout), QStringLiteral("Audio primer"));
    });
}

void MainScreen::_subscribe() {
    auto* page = _pageService.get();
    _subscriptions << connect(&page->events(), &corvane::services::PageEvents::channelUpdates, this,
                              [this] { _onChannelUpdates(); });
    _subscriptions << connect(&page->events(), &corvane::services::PageEvents::layoutUpdates, this,
                              [this](const QString& id) { _onLayoutUpdates(id); });
    _subscriptions << connect(&page->events(), &services::PageEvents::sendChannelRebound, this, [this] {
        if (isShown())
            emit _shell->mainLayoutWanted();
        else
            _layoutWantedMissed = true;
    });
    _subscriptions << connect(&page->events(), &corvane::services::PageEvents::connectionState, this,
                              [this](services::PageConnectionState state) { _onConnectionState(int(state)); });
    // Read once just before subscribing, so no change between is lost.
    _state.setReconnectLevel(page->health().level());
    _subscriptions << connect(&page->health(), &services::ReconnectHealth::levelChanged, this, [this](int level) {
        if (isShown()) _state.setReconnectLevel(level);
    });
    _state.setLongOutage(page->health().longOutage());
    _subscriptions << connect(&page->health(), &services::ReconnectHealth::longOutageChanged, this,
                              [this](bool longOutage) {
                                  if (isShown()) _state.setLongOutage(longOutage);
                              });
    _subscriptions << connect(&page->events(), &corvane::services::PageEvents::sessionExpired, this,
                              [this] { _onSessionExpired(); });
    // Ended before this screen listened (while the boot or login screen handed it over):
    // told once the hand-over put it on the stack.
    if (page->events().sessionEnd()) QTimer::singleShot(0, this, [this] { _onSessionExpired(); });
}

void MainScreen::_onChannelUpdates() {
    if (!isShown()) {
        _channelsMissed = true;
        return;
    }
    emit _shell->channelsChanged();
    if (_pageService->sendChannelId() != _board->layoutController().requestedSendChannelId())
        emit _shell->mainLayoutWanted();
    emit _shell->emergencyRefreshWanted();
}

void MainScreen::_onLayoutUpdates(const QString& layoutId) {
    if (!isShown()) {
        if (!_layoutsMissed.contains(layoutId)) _layoutsMissed << layoutId;
        return;
    }
    const auto& layout = _board->layoutController().layout();
    if (layout && layout->layoutId() == layoutId) emit _shell->mainLayoutWanted();
    _settings->refreshAccountSettingsSoon();
    emit _shell->layoutChanged(layoutId);
}

void MainScreen::_onConnectionState(int value) {
    const auto state = services::PageConnectionState(value);
    _lastConnectionState = state;
    if (isShown()) _state.setConnectionState(state);
    if (state != services::PageConnectionState::connected) return;
    platform::startUnawaited(_settings->seedAccountDefaults(), QStringLiteral("Account defaults"));
    _settings->refreshAccountSettingsSoon();
}

void MainScreen::_onApplicationState(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) _onResume();
}

void MainScreen::_onResume() {
    if (_disposed) return;
    _pageService->checkExpiry();
    // A desktop returns on every focus: the sweep (up to 253 dials) runs at most once a minute.
    const std::chrono::milliseconds now = this->now();
    if (_lan && (!_lastLanSweepAt || now - *_lastLanSweepAt >= kLanSweepSpacing)) {
        _lastLanSweepAt = now;
        platform::startUnawaited(_lan->activate(), QStringLiteral("Local network sweep"));
    }
    platform::startUnawaited(_cloudProbe->probe(), QStringLiteral("Cloud probe"));
    emit _shell->resumed();
}

void MainScreen::_warmUp() {
    if (!isShown() || _state.options().simpleMode) return;
    _state.setWarmingUp(true);
    // The cool-down counts from the next frame.
    QTimer::singleShot(0, this, [this] {
        if (_disposed) return;
        _warmUpTimer.startOnce(*_timers, kWarmUpCoolDown, [this] {
            if (isShown()) _state.setWarmingUp(false);
        });
    });
}

void MainScreen::_onPrimerChanged() {
    if (isShown()) emit _shell->primerChanged();
}

void MainScreen::_onShownAgain() {
    if (_disposed || !isShown()) return;
    if (_lastConnectionState) _state.setConnectionState(*_lastConnectionState);
    _state.setReconnectLevel(_pageService->health().level());
    _state.setLongOutage(_pageService->health().longOutage());
    if (std::exchange(_channelsMissed, false)) _onChannelUpdates();
    for (const QString& id : std::exchange(_layoutsMissed, {})) _onLayoutUpdates(id);
    if (std::exchange(_layoutWantedMissed, false)) emit _shell->mainLayoutWanted();
    _cloudProbe->resumeRouteBack();
}

// Whatever screen is on top: the hub tells of an expiry once, and the sign-out
// replaces every screen with the login screen, once an emergency on screen is answered.
void MainScreen::_onSessionExpired() {
    // A screen that left the stack (its roads hear on for the next session) signs out
    // nobody: the screen on top now is another session's.
    if (_disposed || (_deps.navigator && !_deps.navigator->contains(this))) return;
    if (std::exchange(_expiryHandled, true)) return;
    QPointer<ui::Navigator> navigator = _deps.navigator;
    SignOutDeps signOutDeps = _deps.signOut;
    const QPointer<services::PageEvents> events = &_pageService->events();
    // Queued after the current task: the sign-out replaces (and so deletes) this screen.
    QTimer::singleShot(0, qApp, [navigator, signOutDeps, events] {
        // The login screen says what is true: a computer passed to another login did not
        // expire (read a turn later, so the hub's word overtakes a command's bare 403).
        const bool elsewhere = events && events->sessionEnd() == services::SessionEndReason::signedInElsewhere;
        const QString message = elsewhere ? QStringLiteral("This computer was signed in with another login")
                                          : QStringLiteral("Session expired. Please sign in");
        // No captures: a coroutine lambda's captures die at its first suspension.
        auto run = [](QPointer<ui::Navigator> nav, SignOutDeps signOutDeps, QString message) -> QCoro::Task<void> {
            const bool done = co_await signOut(nav, signOutDeps, message);
            if (!done) qCWarning(lcMain) << "Sign-out after an ended session could not clear the account's data.";
        };
        platform::startUnawaited(run(navigator, signOutDeps, message), QStringLiteral("Sign-out"));
    });
}

void MainScreen::_dispose() {
    if (_disposed) return;
    _disposed = true;
    emit _shell->disposing();
    // 1. The window-state listener; pending window-mode work stops applying.
    QObject::disconnect(_windowListener);
    // 3. The start-up timers.
    _warmUpTimer.cancel();
    _settings->stop();
    // 4. The application's lifecycle.
    QObject::disconnect(_lifecycle);
    QObject::disconnect(_navigation);
    // 5. The room-state recorder.
    if (_roomStateRecorder) _roomStateRecorder->dispose();
    // 6. The transport, not waited for (after a route back, once the next session hears).
    if (_lan && !_departure) _startLastWork(retireTransport(std::move(_lan)), QStringLiteral("Local network dispose"));
    // 7, 8. The probe's timer; the banner's and the layout retry stop with their parts.
    _cloudProbe->stop();
    // 9. Every stream subscription, in the order made.
    for (const auto& subscription : std::as_const(_subscriptions)) QObject::disconnect(subscription);
    _subscriptions.clear();
    // 11. The window goes back to its normal mode, not waited for.
    if (_deps.window) {
        QPointer<services::WindowService> window = _deps.window;
        // No captures: a coroutine lambda's captures die at its first suspension.
        auto normal = [](QPointer<services::WindowService> w) -> QCoro::Task<void> {
            if (w) co_await w->setWindowMode(services::WindowMode::normal);
        };
        _startLastWork(normal(window), QStringLiteral("Window mode"));
    }
    // 12. The audio probe and player.
    QObject::disconnect(_primerListener);
    if (_primer) _primer->dispose();
    // The session's HTTP client, which only this screen closes: the account-service
    // questions and the cloud probe still under way end with it.
    _deps.http.close();
    // 13. The session's services.
    _retireServices();
}

void MainScreen::_retireServices() {
    // The recorder reads through the page service: it goes first.
    _roomStateRecorder.reset();
    _roomStateSource.reset();
    // The desk takes no page and sounds nothing from here; it stays with the session's services.
    if (_desk) _desk->dispose();
    if (_departure) {
        _startLastWork(
            retireAfterHandOver(std::move(_departure), _deps.emergencyCarry, std::move(_lan), std::move(_signalStore),
                                std::move(_pageService), std::move(_heartbeat), std::move(_desk)),
            QStringLiteral("Session services dispose after the hand-over"));
        return;
    }
    _startLastWork(retire(std::move(_signalStore), std::move(_pageService), std::move(_heartbeat), std::move(_desk)),
                   QStringLiteral("Session services dispose"));
}

void MainScreen::_startLastWork(QCoro::Task<void> task, QString what) {
    if (_deps.lastWork)
        _deps.lastWork->start(std::move(task), std::move(what));
    else
        platform::startUnawaited(std::move(task), std::move(what));
}

}  // namespace corvane::screens
