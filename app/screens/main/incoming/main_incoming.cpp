#include "screens/main/incoming/main_incoming.h"

#include "platform/net_time_client.h"
#include "platform/notify/plugin_toast_ops.h"
#include "screens/main/desktop/desktop_intents.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_controller.h"
#include "screens/main/incoming/incoming_reply_grid_view.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/shell/main_task.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "services/assistant/reply_intent_service.h"
#include "ui/bottom_bars.h"
#include "widgets/role_gate.h"

namespace corvane::screens {

namespace {

IncomingDeps depsOf(MainScreen& screen) {
    IncomingDeps deps;
    deps.pageService = &screen.pageService();
    deps.signalStore = &screen.signalStore();
    deps.prefs = &screen.prefs();
    deps.player = &screen.audioPlayer();
    deps.touchLook = screen.touchLook();
    if (!deps.touchLook) {
        deps.primer = &screen.primer();
        deps.toastOps =
            screen.deps().makeToastOps ? screen.deps().makeToastOps() : std::make_unique<platform::PluginToastOps>();
    }
    deps.window = screen.windowService();
    deps.navigator = screen.navigator();
    deps.screen = &screen;
    deps.messenger = screen.messenger();
    deps.bars = &screen.bottomBars();
    deps.timers = screen.deps().timers;
    // The screen forwards the coordinator's and the page service's streams.
    deps.subscribe = false;
    if (const services::SessionLookup lookup = screen.deps().sessionLookup) {
        const QString base = screen.deps().accountBase;
        deps.replyIntents = [lookup, base] {
            auto client = std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>());
            if (base.isEmpty()) return std::make_unique<services::ReplyIntentService>(std::move(client), lookup);
            return std::make_unique<services::ReplyIntentService>(std::move(client), lookup, base);
        };
    }
    return deps;
}

// A going answer on the floor: the rooms part moves the paged staff member, the
// views part keeps the staff register. Both are reached at call time.
QCoro::Task<void> followOnFloor(QPointer<MainScreen> screen, models::NotifySignalBroadcasted page) {
    if (!screen || !screen->rooms()) co_return;
    const std::optional<QString> moved = co_await screen->rooms()->followPagedTarget(page);
    if (!moved || !screen || screen->isDisposed() || !screen->views()) co_return;
    co_await screen->views()->hosting().markInIfAbsent(*moved);
}

IncomingHooks hooksOf(MainScreen& screen) {
    IncomingHooks hooks;
    QPointer<MainScreen> guard(&screen);
    // The patients' undo bars are the screen's bottom bars.
    hooks.undoBarLive = [guard] { return guard && !guard->isDisposed() && guard->bottomBars().undoBarLive(); };
    // The desktop intents live in the views part, made after this one: reached at call time.
    hooks.showsPanel = [guard] { return guard && guard->views() && guard->views()->desktop().showsPanel(); };
    hooks.fullDesktop = [guard] {
        return !guard || !guard->views() || std::holds_alternative<FullDesktop>(guard->views()->desktop().intent());
    };
    hooks.suspendMiniForEmergency = [guard](const models::NotifySignalBroadcasted& page) {
        if (guard && guard->views()) guard->views()->desktop().suspendMiniForEmergency(page);
    };
    hooks.resumeMiniAfterEmergency = [guard] {
        // Called while the acknowledged emergency is still the incoming page.
        if (!guard || !guard->views() || !guard->state().incoming._incoming) return;
        guard->views()->desktop().resumeMiniAfterEmergency(*guard->state().incoming._incoming);
    };
    hooks.hasPagedTarget = [guard](const models::NotifySignalBroadcasted& page) {
        return guard && guard->rooms() && guard->rooms()->hasPagedTarget(page);
    };
    hooks.followTarget = [guard](models::NotifySignalBroadcasted page) {
        return followOnFloor(guard, std::move(page));
    };
    const services::AccountCurrent* account = screen.deps().account;
    hooks.mayEditQuickReplies = [account] {
        return account && widgets::roleCan(*account, models::Capability::editQuickReplies);
    };
    return hooks;
}

}  // namespace

MainIncoming::MainIncoming(MainScreen& screen)
    : QObject(&screen),
      _screen(screen),
      _controller(new IncomingController(depsOf(screen), hooksOf(screen), this)),
      _banner(new IncomingBannerView(*_controller)),
      _takeover(new IncomingTakeoverView(*_controller)),
      _grid(nullptr) {
    setObjectName(QStringLiteral("mainIncoming"));
    MainFrame* frame = screen.frame();
    frame->bannerSlot()->mount(_banner);
    screen.overlaySlot()->mount(_takeover);
    // Over the board's place, which the board part fills; below the banner while that place is empty.
    _grid = new IncomingReplyGridView(*_controller, frame);
    _grid->coverPlace(frame->viewSlot(), frame->bannerSlot());

    IncomingController* controller = _controller;
    connect(&screen, &MainScreen::incomingPage, controller, &IncomingController::onIncomingPage);
    connect(&screen, &MainScreen::incomingAck, controller, [controller](const models::NotifySignalAcknowledged& ack) {
        startUnawaited(controller->onIncomingAck(ack), QStringLiteral("Incoming acknowledgement"));
    });
    connect(&screen, &MainScreen::emergencyRefreshWanted, controller, [controller] {
        startUnawaited(controller->loadKnownEmergencyIds(), QStringLiteral("Known emergency ids"));
    });
    connect(&screen, &MainScreen::layoutChanged, controller, [controller](const QString&) {
        startUnawaited(controller->loadQuickReplies(), QStringLiteral("Quick replies"));
    });
    connect(&screen, &MainScreen::disposing, controller, &IncomingController::dispose);
    connect(controller, &IncomingController::incomingChanged, this, &MainIncoming::mirror);
    connect(&screen.state(), &MainScreenState::deviceOptionsLoaded, this, &MainIncoming::applyDeviceOptions);
    connect(&screen.state(), &MainScreenState::accountSettingsLoaded, this,
            [this] { _controller->setOfferReplies(_screen.state().header._offerReplies); });
    connect(&screen.state(), &MainScreenState::mainViewChanged, this,
            [this](services::MainView view) { _banner->setClassicView(view == services::MainView::classic); });
    _banner->setClassicView(screen.state().views._mainView == services::MainView::classic);
    startUnawaited(_controller->start(), QStringLiteral("Incoming pages"));
}

MainIncoming::~MainIncoming() = default;

void MainIncoming::mirror() {
    // The other parts read the incoming page from the state.
    _screen.state().incoming._incoming = _controller->incoming();
    emit _screen.state().incomingChanged();
}

void MainIncoming::applyDeviceOptions() {
    const MainHeaderFields& header = _screen.state().header;
    _controller->setSoundPack(header._soundPack);
    _controller->setQuickRepliesShown(header._quickRepliesShown);
}

}  // namespace corvane::screens
