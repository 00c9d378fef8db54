#include "screens/main/main_board_mount.h"

#include "models/signals/reply_intents.h"
#include "screens/main/board/board_actions.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/desktop/desktop_intents.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_controller.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/room_picker.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/shell/main_task.h"
#include "screens/main/views/view_area.h"
#include "screens/stand_ins/emergency_screen.h"
#include "services/activity/activity_columns.h"
#include "services/delivery/signal_store.h"
#include "services/page/page_hub_wiring.h"
#include "services/page/page_service.h"
#include "services/rooms/room_state_recorder.h"
#include "ui/bottom_bars.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/alerts/banner_compose_field.h"

#include <QPointer>
#include <QVBoxLayout>

namespace corvane::screens {

namespace {

// The page a typed answer goes to, taken before the send and used after it.
using AnswerTarget = std::shared_ptr<std::optional<models::NotifySignalBroadcasted>>;

// After a typed answer went out: the page is followed and acknowledged once;
// whether it counts as acknowledged.
QCoro::Task<bool> completeAnswer(QPointer<MainScreen> screen, AnswerTarget target, QString message) {
    if (!screen || !screen->incoming() || !*target) co_return false;
    const models::NotifySignalBroadcasted page = **target;
    target->reset();
    IncomingController& controller = screen->incoming()->controller();
    controller.clearTypedAnswerPage();
    const auto& incoming = controller.incoming();
    if (incoming && incoming->signalId() == page.signalId()) controller.dismissIncoming();
    startUnawaited(controller.followPage(page, message), QStringLiteral("Follow page"));
    if (screen->signalStore().isAcked(page.signalId())) co_return true;
    const bool acked = co_await controller.ackPost(page);
    co_return acked;
}

widgets::ActionsPlacement formOf(const WorkAreaPlacement& placement) {
    return placement.stacked ? widgets::ActionsPlacement::bar : widgets::ActionsPlacement::column;
}

}  // namespace

BoardPane* mountBoard(MainScreen& screen) {
    const QPointer<MainScreen> self(&screen);
    const auto shown = [self] { return self && self->isShown(); };

    BoardPaneDeps deps;
    deps.embedComposeField = false;
    deps.embedActions = false;
    deps.layout.page = &screen.pageService();
    deps.layout.prefs = &screen.prefs();
    deps.layout.refusal = screen.deps().refusal;
    deps.layout.startedWithoutCloud = screen.startedWithoutCloud();
    deps.layout.timers = screen.deps().timers;
    deps.layout.shown = shown;
    deps.layout.listenToPageService = false;
    deps.layout.roomColumnTitle = [self]() -> std::optional<QString> {
        if (!self || !self->hasRoomStateRecorder()) return std::nullopt;
        return self->roomStateRecorder().roomColumn();
    };
    deps.send.page = &screen.pageService();
    deps.send.messenger = screen.messenger();
    deps.send.shown = shown;
    deps.incomingShown = [self] {
        return self && self->incoming() && self->incoming()->controller().incoming().has_value();
    };
    deps.dismissIncoming = [self] {
        if (self && self->incoming()) self->incoming()->controller().dismissIncoming();
    };
    // The rooms' undo bars wait behind the board's failure bar.
    ui::BottomBars* bars = &screen.bottomBars();
    deps.send.bars = bars;
    deps.send.undoBarLive = [bars] { return bars->undoBarLive(); };
    deps.send.compactPanelShows = [self] { return self && self->views() && self->views()->desktop().showsPanel(); };
    deps.send.afterSent = [self](const QString& message, const QStringList& values) {
        if (self && self->rooms())
            startUnawaited(self->rooms()->peopleFromSentSignal(message, values), QStringLiteral("People from page"));
    };
    deps.send.afterAnySend = [self] {
        if (self && self->views())
            startUnawaited(self->views()->desktop().resumeMiniAfterSend(), QStringLiteral("Mini after send"));
    };
    // The activity recorders label buttons by the board last loaded.
    QPointer<services::SignalRPageService> page(&screen.pageService());
    deps.layout.useLayout = [page](const std::optional<models::Layout>& layout,
                                   const std::optional<QString>& roomColumn) {
        if (page) page->hubWiring().activityColumns().useLayout(layout, roomColumn);
    };
    const AnswerTarget target = std::make_shared<std::optional<models::NotifySignalBroadcasted>>();
    deps.send.typedAnswer = [self, target](const QString& message) {
        target->reset();
        if (!self || !self->incoming()) return false;
        const IncomingController& controller = self->incoming()->controller();
        if (!models::isTypedGoingAnswer(message, controller.quickReplies())) return false;
        *target = controller.typedAnswerTarget();
        return target->has_value();
    };
    deps.send.completeAnswer = [self, target](QString message) { return completeAnswer(self, target, message); };
    deps.onEmergency = [self] {
        if (self && !self->isDisposed() && self->navigator())
            self->navigator()->push(new EmergencyScreen(self->pageService()));
    };
    deps.onSignOut = [self] {
        if (!self) return;
        QPointer<ui::Navigator> navigator = self->navigator();
        SignOutDeps signOutDeps = self->deps().signOut;
        auto run = [](QPointer<ui::Navigator> nav, SignOutDeps d) -> QCoro::Task<void> {
            const bool done = co_await signOut(nav, d);
            (void)done;
        };
        startUnawaited(run(navigator, signOutDeps), QStringLiteral("Sign-out"));
    };

    auto* pane = new BoardPane(std::move(deps));
    MainFrame* frame = screen.frame();
    if (MainRooms* rooms = screen.rooms()) {
        // The view area hosts the room picker; while a room is picked, Clear reads "Cancel".
        RoomStateActions* roomActions = &rooms->actions();
        const auto followPick = [pane, roomActions] {
            const bool picked = roomActions->pickedRoom().has_value();
            pane->setRoomPick(picked, [roomActions] { roomActions->_cancelRoomPick(); });
        };
        QObject::connect(roomActions, &RoomStateActions::pickChanged, pane, followPick);
        followPick();
    }
    // The board is the classic view's page.
    if (MainViewsMount* views = screen.views())
        views->area()->setContent(services::MainView::classic, pane);
    else
        frame->viewSlot()->mount(pane);
    frame->actionsSlot()->mount(pane->actions());
    // The incoming banner shows the compose field while no page is incoming.
    if (screen.incoming() && screen.incoming()->bannerView())
        screen.incoming()->bannerView()->setComposeField(pane->composeField());
    else
        frame->bannerSlot()->mount(pane->composeField());
    pane->actions()->setForm(formOf(frame->placement()));
    QObject::connect(frame, &MainFrame::placementChanged, pane, [pane, frame] {
        if (pane->actions()) pane->actions()->setForm(formOf(frame->placement()));
    });

    MainLayoutController* layout = &pane->layoutController();
    QObject::connect(&screen.shell(), &MainShell::mainLayoutWanted, layout, [layout] { layout->_loadMainLayout(); });
    QObject::connect(&screen.shell(), &MainShell::emergencyRefreshWanted, layout,
                     [layout] { layout->_prefetchEmergencyLayout(); });
    QObject::connect(&screen.shell(), &MainShell::disposing, layout, [layout] { layout->stop(); });

    if (screen.incoming()) {
        IncomingController* incoming = &screen.incoming()->controller();
        const auto followReplyMode = [pane, incoming] { pane->setQuickReplyMode(incoming->quickReplyMode()); };
        QObject::connect(incoming, &IncomingController::incomingChanged, pane, followReplyMode);
        QObject::connect(incoming, &IncomingController::quickRepliesChanged, pane, followReplyMode);
    }

    MainScreenState* state = &screen.state();
    QObject::connect(state, &MainScreenState::deviceOptionsLoaded, pane,
                     [pane, state] { pane->setEmergencyHidden(state->options().emergencyHidden); });
    QObject::connect(state, &MainScreenState::accountSettingsLoaded, pane,
                     [pane, state] { pane->setMultipleRooms(state->accountSettings().multipleRooms); });
    return pane;
}

}  // namespace corvane::screens
