#include "screens/main/main_board_mount.h"

#include "models/signals/reply_intents.h"
#include "platform/unawaited_task.h"
#include "screens/emergency/emergency_screen.h"
#include "screens/main/board/board_actions.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/desktop/desktop_intents.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/room_picker.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/shell/main_assistant.h"
#include "screens/main/shell/main_shell.h"
#include "screens/main/views/view_area.h"
#include "services/activity/activity_columns.h"
#include "services/assistant/assist_service.h"
#include "services/auth/account_service.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_acks.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/page/page_hub_wiring.h"
#include "services/page/page_service.h"
#include "services/rooms/room_state_recorder.h"
#include "ui/bottom_bars.h"
#include "ui/navigator.h"
#include "ui/overlay_hold.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/alerts/banner_compose_field.h"
#include "widgets/role_gate.h"
#include "widgets/setup/first_run_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

namespace corvane::screens {

namespace {

// The page a typed answer goes to, taken before the send and used after it.
using AnswerTarget = std::shared_ptr<std::optional<models::NotifySignalBroadcasted>>;

// After a typed answer went out the desk decides what the page does; whether it counts as acknowledged.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<bool> completeAnswer(QPointer<services::ArrivalsDesk> answering, AnswerTarget target, QString message) {
    if (!answering || !*target) co_return false;
    const models::NotifySignalBroadcasted page = **target;
    target->reset();
    const bool acked = co_await answering->typedAnswerSent(page, message);
    co_return acked;
}

widgets::ActionsPlacement formOf(const WorkAreaPlacement& placement) {
    return placement.stacked ? widgets::ActionsPlacement::bar : widgets::ActionsPlacement::column;
}

// The layout's loads: the screen's page service, its timers, the recorder's room column.
MainLayoutDeps layoutDeps(MainShell& screen) {
    const QPointer<MainShell> self(&screen);
    MainLayoutDeps deps;
    deps.page = &screen.pageService();
    deps.prefs = &screen.prefs();
    deps.refusal = screen.deps().refusal;
    deps.startedWithoutCloud = screen.startedWithoutCloud();
    deps.timers = screen.deps().timers;
    deps.shown = [self] { return self && self->isShown(); };
    deps.listenToPageService = false;
    deps.roomColumnTitle = [self]() -> std::optional<QString> {
        if (!self || !self->hasRoomStateRecorder()) return std::nullopt;
        return self->roomStateRecorder().roomColumn();
    };
    // The activity recorders label buttons by the board last loaded.
    QPointer<services::SignalRPageService> page(&screen.pageService());
    deps.useLayout = [page](const std::optional<models::Layout>& layout, const std::optional<QString>& roomColumn) {
        if (page) page->hubWiring().activityColumns().useLayout(layout, roomColumn);
    };
    return deps;
}

// The send: failure bars in the screen's queue, people and the mini window after a
// send, and a typed answer to the incoming page.
BoardSendDeps sendDeps(MainShell& screen, const BoardMountParts& parts) {
    const QPointer<MainShell> self(&screen);
    const QPointer<DesktopIntents> desktop(&parts.desktop);
    const QPointer<MainRooms> rooms(&parts.rooms);
    const QPointer<services::ArrivalsDesk> controller(&parts.incoming);
    BoardSendDeps deps;
    deps.page = &screen.pageService();
    deps.messenger = screen.messenger();
    deps.shown = [self] { return self && self->isShown(); };
    deps.live = [self] { return self && !self->isDisposed(); };
    // The rooms' undo bars wait behind the board's failure bar.
    const QPointer<ui::BottomBars> bars(&screen.bottomBars());
    deps.bars = bars;
    deps.undoBarLive = [bars] { return bars && bars->undoBarLive(); };
    deps.compactPanelShows = [desktop] { return desktop && desktop->showsPanel(); };
    deps.afterSent = [rooms](const QString& message, const QStringList& values) {
        if (rooms)
            platform::startUnawaited(rooms->peopleFromSentSignal(message, values), QStringLiteral("People from page"));
    };
    deps.afterAnySend = [desktop] {
        if (desktop) platform::startUnawaited(desktop->resumeMiniAfterSend(), QStringLiteral("Mini after send"));
    };
    const AnswerTarget target = std::make_shared<std::optional<models::NotifySignalBroadcasted>>();
    deps.typedAnswer = [controller, rooms, target](const QString& message) {
        target->reset();
        if (!controller) return false;
        if (!models::isTypedGoingAnswer(message, controller->replies().quickReplies())) return false;
        // The floor says whether the page names whom and where to follow.
        const auto open = controller->replies().typedAnswerTarget();
        if (open && rooms && rooms->hasPagedTarget(*open)) *target = open;
        return target->has_value();
    };
    deps.completeAnswer = [controller, target](QString message) { return completeAnswer(controller, target, message); };
    return deps;
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> reloadAfterStarter(QPointer<MainShell> screen) {
    if (screen) co_await screen->reloadSettings();
}

// The first-run offer: the setup dialog above the screen, for a role that may
// apply starters; the pack switch of the app's theme scope.
FirstRunDeps firstRunDeps(MainShell& screen) {
    const QPointer<MainShell> self(&screen);
    // Dialogs open over the screen, whose theme scope they take.
    const QPointer<QWidget> view(&screen.widget());
    FirstRunDeps deps;
    const QPointer<const services::AccountCurrent> account(screen.deps().account);
    deps.canApplyStarter = [account] {
        return account && widgets::roleCan(*account, models::Capability::applyStarter);
    };
    deps.themePack = [view] { return view ? ui::AppThemeLookup::of(view).pack() : models::ThemePack::classicDim; };
    // The dialog's description goes to the account service's assistant, a client per request.
    const AssistantFactory makeAssistant = assistantFactory(screen.deps());
    const widgets::DescribeDraft draft = makeAssistant ? widgets::draftWith(makeAssistant) : widgets::DescribeDraft();
    deps.ask = [view, draft](models::SoundPack family) -> QCoro::Task<std::optional<models::FirstRunChoice>> {
        return widgets::askFirstRunSetup(view, family, draft);
    };
    deps.setPack = [view](models::ThemePack pack) {
        if (!view) return;
        if (ui::AppThemeScope* scope = ui::AppThemeScope::maybeOf(view)) scope->setPack()(pack);
    };
    deps.reloadSettings = [self] { return reloadAfterStarter(self); };
    if (ui::Navigator* navigator = screen.deps().navigator) deps.hold = navigator->overlayHold();
    return deps;
}

// The board: its layout and send, the incoming page it steps aside for, its buttons' routes.
BoardPaneDeps boardDeps(MainShell& screen, const BoardMountParts& parts) {
    const QPointer<MainShell> self(&screen);
    const QPointer<services::ArrivalsDesk> controller(&parts.incoming);
    BoardPaneDeps deps;
    deps.embedComposeField = false;
    deps.embedActions = false;
    deps.layout = layoutDeps(screen);
    deps.send = sendDeps(screen, parts);
    deps.firstRun = firstRunDeps(screen);
    deps.incomingShown = [controller] { return controller && controller->incoming().has_value(); };
    deps.dismissIncoming = [controller] {
        if (controller) controller->dismissIncoming();
    };
    deps.onEmergency = [self] {
        if (self && !self->isDisposed() && self->navigator())
            self->navigator()->push(new EmergencyScreen(self->pageService(), self->prefs()));
    };
    deps.onSignOut = [self] {
        if (!self) return;
        QPointer<ui::Navigator> navigator = self->navigator();
        SignOutDeps signOutDeps = self->deps().signOut;
        // No captures: a coroutine lambda's captures die at its first suspension.
        auto run = [](QPointer<ui::Navigator> nav, SignOutDeps d) -> QCoro::Task<void> {
            const bool done = co_await signOut(nav, d);
            (void)done;
        };
        platform::startUnawaited(run(navigator, signOutDeps), QStringLiteral("Sign-out"));
    };
    return deps;
}

// Into the frame: the board in the classic view's page, its actions and compose field in their slots.
void placeBoard(MainShell& screen, const BoardMountParts& parts, BoardPane* pane) {
    MainFrame* frame = screen.frame();
    // The view area hosts the room picker; while a room is picked, Clear reads "Cancel".
    RoomStateActions* roomActions = &parts.rooms.actions();
    const auto followPick = [pane, roomActions] {
        const bool picked = roomActions->pickedRoom().has_value();
        pane->setRoomPick(picked, [roomActions] { roomActions->cancelRoomPick(); });
    };
    QObject::connect(roomActions, &RoomStateActions::pickChanged, pane, followPick);
    followPick();
    // The board is the classic view's page.
    if (parts.area)
        parts.area->setContent(models::MainView::classic, pane);
    else
        frame->viewSlot()->mount(pane);
    frame->actionsSlot()->mount(pane->actions());
    // The incoming banner shows the compose field while no page is incoming.
    if (parts.banner)
        parts.banner->setComposeField(pane->composeField());
    else
        frame->bannerSlot()->mount(pane->composeField());
    pane->actions()->setForm(formOf(frame->placement()));
    QObject::connect(frame, &MainFrame::placementChanged, pane, [pane, frame] {
        if (pane->actions()) pane->actions()->setForm(formOf(frame->placement()));
    });
}

// The board follows the screen's events, the incoming page's replies and the options.
void followScreen(MainShell& screen, const BoardMountParts& parts, BoardPane* pane) {
    MainLayoutController* layout = &pane->layoutController();
    QObject::connect(&screen, &MainShell::mainLayoutWanted, layout, [layout] {
        platform::startUnawaited(layout->loadMainLayout(), QStringLiteral("main board mount: loadMainLayout"));
    });
    QObject::connect(&screen, &MainShell::emergencyRefreshWanted, layout, [layout] {
        platform::startUnawaited(layout->prefetchEmergencyLayout(),
                                 QStringLiteral("main board mount: prefetchEmergencyLayout"));
    });
    QObject::connect(&screen, &MainShell::disposing, layout, [layout] { layout->stop(); });

    services::ArrivalsDesk* incoming = &parts.incoming;
    const auto followReplyMode = [pane, incoming] { pane->setQuickReplyMode(incoming->quickReplyMode()); };
    QObject::connect(incoming, &services::ArrivalsDesk::incomingChanged, pane, followReplyMode);
    QObject::connect(incoming, &services::ArrivalsDesk::quickRepliesChanged, pane, followReplyMode);

    MainScreenState* state = &screen.state();
    QObject::connect(state, &MainScreenState::deviceOptionsChanged, pane,
                     [pane, state] { pane->setEmergencyHidden(state->options().emergencyHidden); });
    QObject::connect(state, &MainScreenState::accountSettingsLoaded, pane,
                     [pane, state] { pane->setMultipleRooms(state->accountSettings().multipleRooms); });
}

}  // namespace

BoardPane* mountBoard(MainShell& shell, const BoardMountParts& parts) {
    auto* pane = new BoardPane(boardDeps(shell, parts));
    parts.rooms.setMainLayout([board = QPointer<BoardPane>(pane)]() -> std::optional<models::Layout> {
        if (!board) return std::nullopt;
        return board->layoutController().layout();
    });
    placeBoard(shell, parts, pane);
    followScreen(shell, parts, pane);
    return pane;
}

}  // namespace corvane::screens
