#include "screens/main/main_views_mount.h"

#include "models/signals/incoming_rules.h"
#include "platform/unawaited_task.h"
#include "platform/window_ops.h"
#include "screens/emergency/emergency_screen.h"
#include "screens/history_board/board_screen.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/desktop/compact_panel_host.h"
#include "screens/main/desktop/desktop_intents.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/room_band.h"
#include "screens/main/rooms/room_picker.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/shell/main_assistant.h"
#include "screens/main/shell/main_frame.h"
#include "screens/main/shell/main_shell.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "screens/main/views/header_swipe.h"
#include "screens/main/views/history_pane.h"
#include "screens/main/views/mini_button.h"
#include "screens/main/views/mode_toggle.h"
#include "screens/main/views/view_area.h"
#include "screens/main/views/view_emergency_button.h"
#include "screens/main/views/view_mode_rules.h"
#include "screens/main/views/view_modes.h"
#include "screens/rooms/rooms_screen.h"
#include "services/alerts/ack_poster.h"
#include "services/alerts/audio_primer.h"
#include "services/assistant/assist_service.h"
#include "services/auth/account_service.h"
#include "services/delivery/signal_store.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_acks.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"
#include "services/people/floor_people.h"
#include "services/rooms/room_state_recorder.h"
#include "services/stores/presence_store.h"
#include "services/window/window_service.h"
#include "ui/bottom_bars.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/recent_signals_strip.h"
#include "widgets/role_gate.h"

#include <QEvent>

namespace corvane::screens {

using models::MainView;

namespace {

// The assistant's draft of a photographed plan, in the plan's own terms.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<widgets::floor::PhotoDraftAnswer> readPlanPhoto(AssistantFactory make, QByteArray png, QStringList rooms) {
    const std::unique_ptr<services::AssistService> assistant = make();
    const services::AssistResult<services::PlanDraft> result =
        co_await assistant->floorPlanDraft(std::move(png), std::move(rooms));
    assistant->dispose();
    widgets::floor::PhotoDraftAnswer answer;
    answer.error = result.error;
    if (result.value) {
        models::PlanDraft draft;
        draft.aspect = result.value->aspect;
        for (const services::DraftRoom& r : result.value->rooms)
            draft.rooms.append({r.name, r.label, r.hall, r.x, r.y, r.w, r.h, r.door, r.matched});
        answer.draft = draft;
    }
    co_return answer;
}

// A photographed plan read by the account service's assistant, one service per
// reading; none without a session to ask with.
widgets::PhotoDraft photoReader(const MainScreenDeps& deps) {
    AssistantFactory make = assistantFactory(deps);
    if (!make) return {};
    return [make](QByteArray png, QStringList rooms) { return readPlanPhoto(make, std::move(png), std::move(rooms)); };
}

bool canPush(const QPointer<MainShell>& screen) { return screen && !screen->isDisposed() && screen->navigator(); }

void pushEmergencyScreen(QPointer<MainShell> screen) {
    if (canPush(screen)) screen->navigator()->push(new EmergencyScreen(screen->pageService(), screen->prefs()));
}

// The panel's push. Nothing follows the screen's return, so it is not waited
// for (a wait on the navigator's pops outlives a replaced stack).
QCoro::Task<void> pushEmergencyScreenFromPanel(QPointer<MainShell> screen) {
    pushEmergencyScreen(screen);
    co_return;
}

// The emergency button of the plan, list, cards and history views. Those views are
// built once, so the button itself follows this device's choice to hide it.
QWidget* viewEmergencyButton(QPointer<MainShell> screen) {
    if (!screen) return nullptr;
    QWidget* button = makeViewEmergencyButton([screen] { pushEmergencyScreen(screen); });
    const MainScreenState* state = &screen->state();
    const auto follow = [button, state] {
        const bool hidden = state->options().emergencyHidden;
        if (hidden) {
            button->hide();
        } else if (button->parentWidget()) {
            button->show();
        } else {
            // Not placed yet: shown with the view that takes it.
            button->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
    };
    follow();
    QObject::connect(state, &MainScreenState::deviceOptionsChanged, button, follow);
    return button;
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> sendQuickReplyIfAlive(QPointer<services::ArrivalsDesk> controller, QString label) {
    if (!controller) co_return;
    QCoro::Task<void> sending = controller->replies().sendQuickReply(std::move(label));
    co_await std::move(sending);
}

// The people work through the rooms part while it lives, else only attempted.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> afterPeopleIfAlive(QPointer<RoomStateActions> actions, QCoro::Task<bool> work) {
    QCoro::Task<bool> running = std::move(work);
    if (!actions) {
        co_await RoomStateActions::attemptPeople(std::move(running));
        co_return;
    }
    co_await actions->afterPeople(std::move(running));
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> sendPicksIfAlive(QPointer<BoardPane> board, models::Selections picks, QString composeText) {
    if (!board) co_return;
    QCoro::Task<void> sending = board->sendPicks(std::move(picks), std::move(composeText));
    co_await std::move(sending);
}

// The plan, then the register, while the hosting lives.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> reloadPlanAndDays(QPointer<PlanHosting> plan) {
    if (!plan) co_return;
    co_await plan->loadFloorPlan();
    if (plan) co_await plan->loadStaffDays();
}

// A going answer on the floor: the rooms part moves the paged staff member, the
// register marks them in.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> followOnFloor(QPointer<MainRooms> rooms, QPointer<PlanHosting> hosting,
                                models::NotifySignalBroadcasted page) {
    if (!rooms) co_return;
    const std::optional<QString> moved = co_await rooms->followPagedTarget(std::move(page));
    if (!moved || !hosting) co_return;
    co_await hosting->markInIfAbsent(*moved);
}

QWidget* roomsSurface(QPointer<MainShell> screen);

// The full-screen board the rooms surface switches to: only the page service and the store.
QWidget* boardSurface(QPointer<MainShell> screen) {
    if (!screen) return new QWidget;
    BoardScreenOptions options;
    options.makeRoomsSurface = [screen] { return roomsSurface(screen); };
    return new BoardScreen(screen->pageService(), screen->signalStore(), screen->prefs(), std::move(options));
}

// The rooms surface, reached from a full-screen board's surface switch.
QWidget* roomsSurface(QPointer<MainShell> screen) {
    if (!screen) return new QWidget;
    return new RoomsScreen(
        screen->pageService(), screen->signalStore(), screen->prefs(), screen->state().deviceOptions(),
        screen->deps().account, [screen] { return boardSurface(screen); }, photoReader(screen->deps()));
}

// What every board of the main screen is given: the reply labels of the moment
// (none while the account offers no reply buttons), the undo-bar test and the follow-up.
BoardScreenOptions boardOptionsFor(QPointer<MainShell> screen, QPointer<services::ArrivalsDesk> controller) {
    BoardScreenOptions options;
    options.replyLabels = QStringList();
    options.currentReplyLabels = [controller] {
        return controller ? controller->replies().sheetReplyLabels() : QStringList();
    };
    options.followPage = [controller](const models::NotifySignalBroadcasted& page, const QString& reply) {
        if (controller)
            platform::startUnawaited(controller->replies().followPage(page, reply), QStringLiteral("Follow page"));
    };
    options.suppressSentNotice = [screen] {
        return screen && !screen->isDisposed() && screen->bottomBars().undoBarLive();
    };
    return options;
}

// The history view's and the pane's board, with the options the views part gives.
HistoryBoardFactory historyBoards(QPointer<MainShell> screen, QPointer<services::ArrivalsDesk> controller) {
    return [screen, controller](const HistoryBoardOptions& given, QWidget* parent) -> QWidget* {
        if (!screen) return new HistoryBoardPlaceholder(given, parent);
        BoardScreenOptions options = boardOptionsFor(screen, controller);
        options.embedded = true;
        options.pane = given.pane;
        options.headerTrailing = given.headerEnd;
        return new BoardScreen(screen->pageService(), screen->signalStore(), screen->prefs(), std::move(options),
                               parent);
    };
}

// The history on a pushed route (simple mode, the strip's "Show all").
void pushBoardScreen(QPointer<MainShell> screen, QPointer<services::ArrivalsDesk> controller) {
    if (!canPush(screen)) return;
    BoardScreenOptions options = boardOptionsFor(screen, controller);
    options.makeRoomsSurface = [screen] { return roomsSurface(screen); };
    screen->navigator()->push(
        new BoardScreen(screen->pageService(), screen->signalStore(), screen->prefs(), std::move(options)));
}

}  // namespace

MainViewsMount::MainViewsMount(MainShell& shell, MainViewsParts parts)
    : QObject(&shell.widget()), _shell(shell), _parts(std::move(parts)), _widget(shell.widget()) {
    setObjectName(QStringLiteral("main-views-mount"));
    _mountHosting();
    _mountArea();
    _mountHeaderItems();
    _mountStrip();
    _mountDesktop();
    _attachIncoming();
    _follow();
    _widget.installEventFilter(this);
    // The saved mini window comes back now, before any choice the user makes here.
    platform::startUnawaited(_desktop->applyMiniWindow(), QStringLiteral("main views mount: applyMiniWindow"));
    relayout();
}

// The plan and list hosting: people and room states change through the rooms part.
PlanHostingDeps MainViewsMount::_hostingDeps() {
    MainShell& screen = _shell;
    QPointer<MainShell> self(&_shell);
    QPointer<services::SignalRPageService> page(&_shell.pageService());
    QPointer<RoomStateActions> actions(&_parts.rooms.actions());
    PlanHostingDeps hosting;
    hosting.account = FloorAccount::of(screen.pageService());
    hosting.people = &_parts.rooms.floorPeople();
    hosting.peopleContext = [actions] { return actions ? actions->peopleContext() : services::FloorPeopleContext{}; };
    hosting.afterPeopleWork = [actions](QCoro::Task<bool> work) {
        return afterPeopleIfAlive(actions, std::move(work));
    };
    hosting.floor = [self] {
        FloorSnapshot floor;
        if (!self || !self->hasRoomStateRecorder()) return floor;
        services::RoomStateRecorder& recorder = self->roomStateRecorder();
        floor.rooms = recorder.rooms();
        floor.staffNames = recorder.staffNames();
        floor.roomStates = recorder.roomStates();
        floor.presence = recorder.presence();
        return floor;
    };
    hosting.stateButtonsFor = [actions](const QString& name) {
        return actions ? actions->roomStateButtonsFor(name) : QList<models::RoomStateButton>{};
    };
    hosting.patientButtons = [actions] {
        return actions ? actions->patientButtons() : QList<models::RoomStateButton>{};
    };
    hosting.setRoomState = _parts.rooms.actions().roomStateSetter();
    hosting.bookkeepingPlan = [actions] { return actions ? actions->bookkeepingPlan() : models::FloorPlan(); };
    // The board mounts after the views: both are looked up when used.
    const std::function<BoardPane*()> board = _parts.board;
    hosting.board = [self, board] {
        BoardPane* pane = self && board ? board() : nullptr;
        return pane ? pane->board() : models::Board();
    };
    hosting.sendPicks = [self, board](models::Selections picks, QString composeText) {
        return sendPicksIfAlive(QPointer<BoardPane>(self && board ? board() : nullptr), std::move(picks),
                                std::move(composeText));
    };
    // Rooms read from a photo of the plan become the board's room buttons.
    hosting.boardOps = [page](services::ActionPass pass) {
        return page ? services::boardOpsOf(*page, std::move(pass)) : services::BoardOps();
    };
    hosting.photoDraft = photoReader(screen.deps());
    QPointer<services::ArrivalsDesk> controller(&_parts.incoming);
    hosting.incoming = [controller]() -> std::optional<models::NotifySignalBroadcasted> {
        if (!controller) return std::nullopt;
        return controller->incoming();
    };
    hosting.messenger = screen.messenger();
    hosting.prefs = &screen.prefs();
    hosting.emergencyButton = [self] { return viewEmergencyButton(self); };
    // The plan's and the list's quick replies answer the incoming page like the grid.
    hosting.quickReplyLabels = [controller] {
        return controller && controller->quickReplyMode() ? controller->replies().quickReplyLabels() : QStringList{};
    };
    hosting.sendQuickReply = [controller](QString label) -> QCoro::Task<void> {
        return sendQuickReplyIfAlive(controller, std::move(label));
    };
    const QPointer<const services::AccountCurrent> account(screen.deps().account);
    hosting.roleCan = [account](models::Capability capability) {
        return account && widgets::roleCan(*account, capability);
    };
    return hosting;
}

// The view modes: the window, the board screen of simple mode, the floor's reload.
ViewModesDeps MainViewsMount::_modesDeps() {
    MainShell& screen = _shell;
    QPointer<MainShell> self(&_shell);
    QPointer<services::ArrivalsDesk> controller(&_parts.incoming);
    const QPointer<PlanHosting> plan(_hosting);
    ViewModesDeps views;
    views.prefs = &screen.prefs();
    views.deviceOptions = &screen.state().deviceOptions();
    views.windowSize = [self] { return self ? QSizeF(self->widget().size()) : QSizeF(); };
    views.pushBoardScreen = [self, controller] { pushBoardScreen(self, controller); };
    views.reloadFloor = [plan] { return reloadPlanAndDays(plan); };
    return views;
}

// What the central area shows in the plan, list and cards views.
ViewAreaParts MainViewsMount::_areaParts() {
    QPointer<MainShell> self(&_shell);
    const QPointer<PlanHosting> plan(_hosting);
    ViewAreaParts parts;
    parts.plan = [plan](QWidget* previous) { return plan ? plan->buildFloorPlanMain(previous) : previous; };
    parts.list = [plan](QWidget* previous) { return plan ? plan->buildRoomListMain(previous) : previous; };
    // The cards view: the full room-state band of the rooms part.
    QPointer<MainRooms> rooms(&_parts.rooms);
    parts.cards = [rooms, self](QWidget* previous) -> QWidget* {
        if (previous || !rooms) return previous;
        return makeCardsMain(viewEmergencyButton(self), new RoomBand(rooms->actions(), rooms->ticker(), true));
    };
    parts.emergencyButton = [self] { return viewEmergencyButton(self); };
    parts.boards = historyBoards(self, QPointer<services::ArrivalsDesk>(&_parts.incoming));
    return parts;
}

// The desktop window's intents.
DesktopIntentsDeps MainViewsMount::_desktopDeps() {
    MainShell& screen = _shell;
    DesktopIntentsDeps desktop;
    desktop.window = screen.windowService();
    desktop.prefs = &screen.prefs();
    desktop.messenger = screen.messenger();
    desktop.touchLook = screen.touchLook();
    desktop.incomingEmergency = _emergencyNow;
    return desktop;
}

// The compact panel: its rows, status and actions.
CompactPanelHostDeps MainViewsMount::_panelDeps() {
    MainShell& screen = _shell;
    QPointer<MainShell> self(&_shell);
    QPointer<services::SignalRPageService> page(&_shell.pageService());
    QPointer<services::ArrivalsDesk> controller(&_parts.incoming);
    CompactPanelHostDeps panel;
    panel.store = &screen.signalStore();
    panel.desktop = _desktop;
    panel.rowInputs = [self, page, controller]() {
        CompactRowInputs in;
        if (!self || !page) return in;
        const QPointer<services::SignalStore> store(&self->signalStore());
        in.recent = store->recent();
        in.isAcked = [store](const QString& id) { return store && store->isAcked(id); };
        in.myDeviceId = self->state().myDeviceId().value_or(QString());
        in.selectedChannels = page->session().selectionSet();
        in.isChannelVisible = [page](const QString& id) { return page && page->channels().isChannelVisible(id); };
        in.senderLabel = [page](const models::NotifySignalBroadcasted& p) {
            return page ? page->senderLabel(p) : QString();
        };
        if (controller) {
            in.isEmergency = [controller](const models::NotifySignalBroadcasted& p) {
                return controller && controller->isEmergency(p);
            };
            in.quickReplyLabels = controller->replies().quickReplyLabels();
            // This device's attempts, for the pages the store holds.
            for (const models::NotifySignalBroadcasted& p : in.recent)
                if (const auto delivery = controller->acks().stateOf(p.signalId()))
                    in.attempts << CompactAttempt{p, *delivery};
            in.acknowledge = [controller](const models::NotifySignalBroadcasted& p) {
                if (controller) {
                    platform::startUnawaited(controller->acks().acknowledgeSignal(p),
                                             QStringLiteral("compact panel: acknowledge"));
                }
            };
        }
        return in;
    };
    panel.status = [self]() {
        const MainScreenState& link = self->state();
        return compactStatus(link.connectionState(), link.reconnectLevel(), link.longOutage(),
                             ui::AppThemeLookup::of(&self->widget()).status());
    };
    panel.soundLocked = [self] { return self && self->primer().state() == services::AudioPrimerState::locked; };
    panel.emergencyHidden = [self] { return !self || self->state().options().emergencyHidden; };
    panel.emergencyIncoming = [this] { return _emergencyNow().has_value(); };
    panel.pushEmergencyScreen = [self] { return pushEmergencyScreenFromPanel(self); };
    panel.startDragging = [self] {
        if (self && self->windowService()) {
            platform::startUnawaited(self->windowService()->ops().startDragging(),
                                     QStringLiteral("compact panel: start dragging"));
        }
    };
    return panel;
}

// The plan and list hosting.
void MainViewsMount::_mountHosting() {
    QPointer<RoomStateActions> actions(&_parts.rooms.actions());
    _hosting = new PlanHosting(_hostingDeps(), this);
    PlanHosting* plan = _hosting;
    // The rooms part keeps its own copy of the plan for its people rules.
    connect(_hosting, &PlanHosting::floorChanged, this, [plan, actions] {
        if (actions) actions->setFloorPlan(plan->floorPlan());
    });
}

// The view modes, the central area and the history pane.
void MainViewsMount::_mountArea() {
    MainShell& screen = _shell;
    _modes = new ViewModes(_modesDeps(), this);

    // The central area and the pane.
    _area = new ViewArea(*_modes, _areaParts());
    // The rooms part's picker, hosted over the views; it follows the picked room itself.
    _area->hostPicker(_parts.rooms.hostPicker(_area));
    screen.frame()->viewSlot()->mount(_area);
    _forgetWhenGone(_area);
    _paneColumn = new HistoryPaneColumn(
        *_modes, historyBoards(QPointer<MainShell>(&screen), QPointer<services::ArrivalsDesk>(&_parts.incoming)), {});
    screen.frame()->historyPaneSlot()->mount(_paneColumn);
    _forgetWhenGone(_paneColumn);
}

// The view toggle, the history pane button, the mini chip and the header swipe.
void MainViewsMount::_mountHeaderItems() {
    MainShell& screen = _shell;
    // The header's parts.
    _toggle = new ModeToggle;
    screen.frame()->viewToggleSlot()->mount(_toggle);
    _forgetWhenGone(_toggle);
    connect(_toggle, &ModeToggle::chosen, _modes, [this](MainView view) {
        platform::startUnawaited(_modes->setMainView(view), QStringLiteral("main views mount: setMainView"));
    });
    _paneButton = new HistoryPaneButton;
    screen.frame()->historyButtonSlot()->mount(_paneButton);
    _forgetWhenGone(_paneButton);
    connect(_paneButton, &HistoryPaneButton::clicked, _modes, [this] {
        platform::startUnawaited(_modes->setHistoryPane(!_modes->historyPaneShown()),
                                 QStringLiteral("main views mount: setHistoryPane"));
    });
    _miniButton = new MiniButton;
    screen.frame()->miniButtonSlot()->mount(_miniButton);
    _forgetWhenGone(_miniButton);
    _swipe = new HeaderSwipe(screen.frame()->headerBar(), _toggle, this);
    connect(_swipe, &HeaderSwipe::swipeStarted, _modes, &ViewModes::onBandSwipeStart);
    connect(_swipe, &HeaderSwipe::swipeEnded, _modes, &ViewModes::onBandSwipe);
}

// The recent signals strip.
void MainViewsMount::_mountStrip() {
    MainShell& screen = _shell;
    MainScreenState& state = _shell.state();
    // The strip between the banner and the board.
    _strip = new widgets::RecentSignalsStrip(
        &screen.signalStore(), widgets::StripChannels::of(screen.pageService()), [this] { _modes->openBoard(); },
        [this] {
            platform::startUnawaited(_modes->setHistoryPane(true), QStringLiteral("main views mount: setHistoryPane"));
        },
        state.options().stripTextSize, &screen.prefs());
    screen.frame()->stripSlot()->mount(_strip);
    _forgetWhenGone(_strip);
}

// The desktop intents and the compact panel in the full screen's place.
void MainViewsMount::_mountDesktop() {
    // The desktop window: intents, the chip and the compact panel over everything.
    // The incoming part knows the emergency channels (the session's and those it loaded).
    QPointer<services::ArrivalsDesk> controller(&_parts.incoming);
    _emergencyNow = [controller]() -> std::optional<models::NotifySignalBroadcasted> {
        if (!controller) return std::nullopt;
        const auto& incoming = controller->incoming();
        if (!incoming || !controller->isEmergency(*incoming)) return std::nullopt;
        return incoming;
    };
    _desktop = new DesktopIntents(_desktopDeps(), this);
    _miniButton->setVisible(_desktop->isDesktop());
    connect(_miniButton, &MiniButton::clicked, _desktop, [this] {
        platform::startUnawaited(_desktop->toggleMiniWindow(), QStringLiteral("main views mount: toggleMiniWindow"));
    });

    _compact = new CompactPanelHost(_panelDeps(), &_widget);
    _compact->setObjectName(QStringLiteral("compact-panel-host"));
    _forgetWhenGone(_compact);
}

// The desk's decisions the desktop window and the floor carry out: an emergency leaves
// the compact panel and its end returns to it; a going answer follows the page on the
// floor. The desk is told the desktop window's state as it changes.
void MainViewsMount::_attachIncoming() {
    services::ArrivalsDesk* desk = &_parts.incoming;
    QPointer<DesktopIntents> desktop(_desktop);
    const auto tellView = [desk, desktop] {
        desk->setDesktopView(desktop && desktop->showsPanel(),
                             !desktop || std::holds_alternative<FullDesktop>(desktop->intent()));
    };
    tellView();
    connect(_desktop, &DesktopIntents::changed, desk, tellView);
    connect(desk, &services::ArrivalsDesk::emergencyTookOver, _desktop,
            [desktop](const models::NotifySignalBroadcasted& page) {
                if (desktop)
                    platform::startUnawaited(desktop->suspendMiniForEmergency(page),
                                             QStringLiteral("mini window suspend"));
            });
    connect(desk, &services::ArrivalsDesk::emergencyEnded, _desktop,
            [desktop](const models::NotifySignalBroadcasted& page) {
                if (desktop)
                    platform::startUnawaited(desktop->resumeMiniAfterEmergency(page),
                                             QStringLiteral("mini window resume"));
            });
    QPointer<MainRooms> rooms(&_parts.rooms);
    QPointer<PlanHosting> hosting(_hosting);
    connect(&desk->replies(), &services::IncomingQuickReplies::followWanted, this,
            [rooms, hosting](const models::NotifySignalBroadcasted& page) {
                platform::startUnawaited(followOnFloor(rooms, hosting, page), QStringLiteral("Follow on floor"));
            });
}

// The parts follow the screen's state, the rooms' pick, the incoming page and the floor.
void MainViewsMount::_follow() {
    MainShell& screen = _shell;
    QPointer<RoomStateActions> actions(&_parts.rooms.actions());
    MainScreenState& state = _shell.state();
    // The screen's state drives the parts.
    connect(&state, &MainScreenState::deviceOptionsChanged, this, &MainViewsMount::_applyDeviceOptions);
    connect(_modes, &ViewModes::mainViewChanged, this, [this](MainView view) {
        _shell.state().setMainView(view);
        _refreshHeader();
    });
    connect(_modes, &ViewModes::historyPaneChanged, this, [this] {
        // The frame shows the pane's region by the pane's state here.
        if (_parts.refreshFrame) _parts.refreshFrame();
        _refreshHeader();
    });
    // The rooms part picks a room; a view switch that closes the picker closes it there.
    if (actions)
        connect(actions.data(), &RoomStateActions::pickChanged, _modes,
                [this, actions] { _modes->setPickedRoom(actions ? actions->pickedRoom() : std::nullopt); });
    connect(_modes, &ViewModes::pickedRoomChanged, this, [this, actions] {
        if (_modes->pickedRoom() || !actions || !actions->pickedRoom()) return;
        actions->cancelRoomPick();
    });
    connect(_hosting, &PlanHosting::floorChanged, this, [this] {
        if (_area) _area->refresh();
    });
    // What the plan and the list offer follows the signed-in role.
    if (const services::AccountCurrent* account = screen.deps().account)
        connect(account, &services::AccountCurrent::changed, _hosting, &PlanHosting::refreshViews);
    services::ArrivalsDesk* controller = &_parts.incoming;
    connect(controller, &services::ArrivalsDesk::incomingChanged, this, &MainViewsMount::_refreshPanel);
    // The plan and the list mark what the incoming page names and offer its quick replies.
    connect(controller, &services::ArrivalsDesk::incomingChanged, _hosting, &PlanHosting::refreshViews);
    connect(&screen, &MainShell::primerChanged, this, &MainViewsMount::_refreshPanel);
    connect(&state, &MainScreenState::connectionStateChanged, this, &MainViewsMount::_refreshPanel);
    connect(&state, &MainScreenState::reconnectLevelChanged, this, &MainViewsMount::_refreshPanel);
    connect(&state, &MainScreenState::longOutageChanged, this, &MainViewsMount::_refreshPanel);
    connect(_desktop, &DesktopIntents::changed, this, &MainViewsMount::_refreshPanel);
    connect(&state, &MainScreenState::warmingUpChanged, this, [this](bool warming) {
        if (warming && _area) _area->warmUp();
    });
    // An emergency leaves the panel and its acknowledgement returns to it through the
    // incoming part's hooks; its attempts' states show in the panel's rows.
    connect(controller, &services::ArrivalsDesk::ackStateChanged, this, &MainViewsMount::_refreshPanel);
    // A changed layout may carry a changed plan or register; the classic board does not show them.
    connect(&screen, &MainShell::layoutChanged, this, [this] {
        if (_modes->mainView() != MainView::classic) _reloadFloor();
    });
    // The views follow the recorder's rooms, people and states.
    connect(&screen.roomStateRecorder(), &services::RoomStateRecorder::changed, _hosting, &PlanHosting::refreshViews);
    // The screen puts the window back itself; later steps of earlier changes stop.
    connect(&screen, &MainShell::disposing, this, [this] {
        _desktop->stop();
        if (_area) _area->stopBuilding();
    });
}

MainViewsMount::~MainViewsMount() = default;

bool MainViewsMount::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &_widget && event->type() == QEvent::Resize) relayout();
    return QObject::eventFilter(watched, event);
}

void MainViewsMount::_applyDeviceOptions() {
    const MainScreenState& state = _shell.state();
    const models::DeviceOptions& options = state.options();
    _modes->setSimpleMode(options.simpleMode);
    _modes->setRoomCardsOnMain(options.roomCardsOnMain);
    _modes->applyStored(state.mainView(), options.historyPaneShown, options.historyPaneWidth);
    _hosting->setEmergencyHidden(options.emergencyHidden);
    if (_strip) _strip->setTextSize(options.stripTextSize);
    // The plan and the register load with the first options; the loaders apply
    // options several times at start-up and each load reads the account.
    if (!_floorLoaded) {
        _floorLoaded = true;
        _reloadFloor();
    }
    _refreshHeader();
}

void MainViewsMount::_reloadFloor() {
    platform::startUnawaited(reloadPlanAndDays(QPointer<PlanHosting>(_hosting)),
                             QStringLiteral("main views mount: reloadPlanAndDays"));
}

void MainViewsMount::relayout() {
    if (_compact) _compact->setGeometry(_widget.rect());
    _refreshHeader();
    _refreshPanel();
}

void MainViewsMount::_refreshHeader() {
    const QSizeF window(_widget.size());
    const MainView view = _modes->mainView();
    if (_toggle) {
        _toggle->setWindowSize(window);
        _toggle->setView(view);
        _toggle->setVisible(toggleShown(window, _modes->simpleMode()));
    }
    if (_paneButton) {
        _paneButton->setState(_modes->historyPaneShown(), paneButtonShowsWords(window));
        _paneButton->setVisible(_modes->historyPaneFits() && view != MainView::history);
    }
    if (_miniButton) _miniButton->setState(_desktop->showsPanel(), window.width() < 600);
    // The strip is left out beside the pane, in the history view and in short windows.
    if (_strip) _strip->setVisible(!_modes->historyPaneOn() && view != MainView::history && !isShortWindow(window));
}

void MainViewsMount::_refreshPanel() {
    if (!_compact) return;
    // The emergency takeover wins over the panel.
    const bool emergency = _emergencyNow().has_value();
    const bool show = _desktop->showsPanel() && !emergency;
    if (show) {
        _compact->refresh();
        _compact->raise();
    }
    _compact->setVisible(show);
    // The panel takes the full screen's place: the screen under it neither shows nor takes input.
    _shell.frame()->setVisible(!show);
}

}  // namespace corvane::screens
