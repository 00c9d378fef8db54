#include "screens/main/incoming/main_incoming.h"

#include "platform/unawaited_task.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_reply_grid_view.h"
#include "screens/main/incoming/incoming_stage.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/shell/main_shell.h"
#include "services/alerts/desktop_toast_service.h"
#include "services/auth/account_service.h"
#include "services/incoming/incoming_alerts.h"
#include "services/incoming/incoming_quick_replies.h"
#include "ui/bottom_bars.h"
#include "ui/navigator.h"
#include "widgets/role_gate.h"

namespace corvane::screens {

MainIncoming::MainIncoming(MainShell& screen)
    : QObject(&screen.widget()),
      _screen(screen),
      _desk(screen.desk()),
      _stage(new IncomingStage(_desk,
                               IncomingStageParts{.navigator = screen.navigator(),
                                                  .screen = &screen.widget(),
                                                  .messenger = screen.messenger(),
                                                  .bars = &screen.bottomBars()},
                               this)),
      _banner(new IncomingBannerView(_desk)),
      _takeover(new IncomingTakeoverView(_desk)),
      _grid(nullptr) {
    setObjectName(QStringLiteral("mainIncoming"));
    MainFrame* frame = screen.frame();
    frame->bannerSlot()->mount(_banner);
    screen.overlaySlot()->mount(_takeover);
    // Over the board's place, which the board part fills; below the banner while that place is empty.
    _grid = new IncomingReplyGridView(_desk, frame);
    _grid->coverPlace(frame->viewSlot(), frame->bannerSlot());

    services::ArrivalsDesk* controller = &_desk;
    // The role may change on another computer; the read pass asks it when it runs.
    const QPointer<const services::AccountCurrent> account = screen.deps().account;
    const auto followRole = [controller, account] {
        controller->setMayEditQuickReplies(account && widgets::roleCan(*account, models::Capability::editQuickReplies));
    };
    followRole();
    // The desk outlives the screen: what the screen forwards ends with it.
    if (account) connect(account.data(), &services::AccountCurrent::changed, this, followRole);
    connect(&screen, &MainShell::emergencyRefreshWanted, controller, [controller] {
        platform::startUnawaited(controller->loadKnownEmergencyIds(), QStringLiteral("Known emergency ids"));
    });
    connect(&screen, &MainShell::layoutChanged, controller, [controller](const QString&) {
        platform::startUnawaited(controller->replies().loadQuickReplies(), QStringLiteral("Quick replies"));
    });
    // After the account's defaults are seeded, and from the header.
    connect(&screen, &MainShell::quickRepliesWanted, controller, [controller] {
        platform::startUnawaited(controller->replies().loadQuickReplies(), QStringLiteral("Quick replies"));
    });
    connect(&screen, &MainShell::disposing, controller, &services::ArrivalsDesk::dispose);
    // Back in the foreground, this computer's desktop toasts have been seen.
    connect(&screen, &MainShell::resumed, controller, [controller] {
        services::DesktopToastService* toasts = controller->alerts().toasts();
        if (toasts && toasts->ready()) platform::startUnawaited(toasts->clearAll(), QStringLiteral("Clear toasts"));
    });
    connect(controller, &services::ArrivalsDesk::incomingChanged, this, &MainIncoming::_coverForTakeover);
    connect(controller, &services::ArrivalsDesk::emergencyIdsChanged, this, &MainIncoming::_coverForTakeover);
    connect(&screen.state(), &MainScreenState::deviceOptionsChanged, this, &MainIncoming::_applyDeviceOptions);
    connect(&screen.state(), &MainScreenState::accountSettingsLoaded, this,
            [this] { _desk.replies().setOfferReplies(_screen.state().accountSettings().offerReplies); });
    connect(&screen.state(), &MainScreenState::mainViewChanged, this,
            [this](models::MainView view) { _banner->setClassicView(view == models::MainView::classic); });
    _banner->setClassicView(screen.state().mainView() == models::MainView::classic);
    // The settings loader's checked read is the one source of the account's choice.
    _desk.replies().setOfferReplies(screen.state().accountSettings().offerReplies);
    platform::startUnawaited(_desk.start(), QStringLiteral("Incoming pages"));
}

MainIncoming::~MainIncoming() = default;

// While the takeover shows nothing under it takes input: the frame is disabled
// (the compose field loses the keyboard) and the takeover holds the focus.
void MainIncoming::_coverForTakeover() {
    const bool cover = _desk.takeoverShowing();
    MainFrame* frame = _screen.frame();
    if (frame->isEnabled() == !cover) return;
    frame->setEnabled(!cover);
    if (cover) _takeover->setFocus(Qt::OtherFocusReason);
}

void MainIncoming::_applyDeviceOptions() {
    const models::DeviceOptions& options = _screen.state().options();
    _desk.alerts().setSoundPack(options.soundPack);
    _desk.replies().setQuickRepliesShown(options.quickRepliesShown);
}

}  // namespace corvane::screens
