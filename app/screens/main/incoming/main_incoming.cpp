#include "screens/main/incoming/main_incoming.h"

#include "platform/notify/plugin_toast_ops.h"
#include "platform/unawaited_task.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_controller.h"
#include "screens/main/incoming/incoming_reply_grid_view.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/shell/main_shell.h"
#include "services/assistant/reply_intent_service.h"
#include "ui/bottom_bars.h"
#include "widgets/role_gate.h"

namespace corvane::screens {

namespace {

IncomingDeps depsOf(MainShell& screen) {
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
    deps.screen = &screen.widget();
    deps.messenger = screen.messenger();
    deps.bars = &screen.bottomBars();
    deps.timers = screen.deps().timers;
    // The screen forwards the coordinator's and the page service's streams.
    deps.subscribe = false;
    if (const services::SessionLookup lookup = screen.deps().sessionLookup) {
        const QString base = screen.deps().accountBase;
        deps.replyIntents = [lookup, base, client = screen.http()] {
            if (base.isEmpty()) return std::make_unique<services::ReplyIntentService>(std::move(client), lookup);
            return std::make_unique<services::ReplyIntentService>(std::move(client), lookup, base);
        };
    }
    return deps;
}

// Completes what the root filled in (the desktop window's and the floor's hooks).
IncomingHooks hooksOf(MainShell& screen, IncomingHooks hooks) {
    QPointer<MainShell> guard(&screen);
    // The patients' undo bars are the screen's bottom bars.
    hooks.undoBarLive = [guard] { return guard && !guard->isDisposed() && guard->bottomBars().undoBarLive(); };
    const services::AccountCurrent* account = screen.deps().account;
    hooks.mayEditQuickReplies = [account] {
        return account && widgets::roleCan(*account, models::Capability::editQuickReplies);
    };
    return hooks;
}

}  // namespace

MainIncoming::MainIncoming(MainShell& screen, IncomingHooks hooks)
    : QObject(&screen.widget()),
      _screen(screen),
      _controller(new IncomingController(depsOf(screen), hooksOf(screen, std::move(hooks)), this)),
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
    connect(&screen, &MainShell::incomingPage, controller, &IncomingController::onIncomingPage);
    connect(&screen, &MainShell::incomingAck, controller, [controller](const models::NotifySignalAcknowledged& ack) {
        platform::startUnawaited(controller->onIncomingAck(ack), QStringLiteral("Incoming acknowledgement"));
    });
    connect(&screen, &MainShell::emergencyRefreshWanted, controller, [controller] {
        platform::startUnawaited(controller->loadKnownEmergencyIds(), QStringLiteral("Known emergency ids"));
    });
    connect(&screen, &MainShell::layoutChanged, controller, [controller](const QString&) {
        platform::startUnawaited(controller->loadQuickReplies(), QStringLiteral("Quick replies"));
    });
    connect(&screen, &MainShell::disposing, controller, &IncomingController::dispose);
    connect(&screen.state(), &MainScreenState::deviceOptionsLoaded, this, &MainIncoming::applyDeviceOptions);
    connect(&screen.state(), &MainScreenState::accountSettingsLoaded, this,
            [this] { _controller->setOfferReplies(_screen.state().accountSettings().offerReplies); });
    connect(&screen.state(), &MainScreenState::mainViewChanged, this,
            [this](models::MainView view) { _banner->setClassicView(view == models::MainView::classic); });
    _banner->setClassicView(screen.state().mainView() == models::MainView::classic);
    platform::startUnawaited(_controller->start(), QStringLiteral("Incoming pages"));
}

MainIncoming::~MainIncoming() = default;

void MainIncoming::applyDeviceOptions() {
    const MainDeviceOptions& options = _screen.state().options();
    _controller->setSoundPack(options.soundPack);
    _controller->setQuickRepliesShown(options.quickRepliesShown);
}

}  // namespace corvane::screens
