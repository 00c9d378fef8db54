#include "screens/rooms/rooms_screen.h"

#include "models/board/button_purpose.h"
#include "models/core/role.h"
#include "models/layout/layout_purposes.h"
#include "models/people/presence_page.h"
#include "models/rooms/room_signals.h"
#include "models/rooms/room_state_defaults.h"
#include "platform/unawaited_task.h"
#include "screens/rooms/room_account_writes.h"
#include "screens/rooms/room_layout_edits.h"
#include "screens/rooms/rooms_cards.h"
#include "screens/rooms/rooms_picker.h"
#include "services/auth/account_service.h"
#include "services/boards/room_buttons.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_options_service.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"
#include "services/people/page_floor_people.h"
#include "ui/bottom_sheet.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"
#include "widgets/admin/admin_task.h"
#include "widgets/boot_spinner.h"
#include "widgets/corv_button.h"
#include "widgets/emergency_parts.h"
#include "widgets/floor/floor_host_guard.h"
#include "widgets/floor/floor_host_inputs.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/role_gate.h"
#include "widgets/scaled_row.h"
#include "widgets/surface_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::screens {

RoomsScreen::RoomsScreen(services::SignalRPageService& pageService, services::SignalStore& signalStore,
                         platform::PreferenceStore& prefs, services::DeviceOptionsService& deviceOptions,
                         const services::AccountCurrent* account, std::function<QWidget*()> makeBoard,
                         widgets::PhotoDraft photoDraft, QWidget* parent)
    : QWidget(parent),
      _pageService(&pageService),
      _signalStore(&signalStore),
      _prefs(prefs),
      _deviceOptions(deviceOptions),
      _account(account),
      _makeBoard(std::move(makeBoard)),
      _photoDraft(std::move(photoDraft)),
      _roomStateStore(prefs),
      _presenceStore(prefs),
      _planSaver(
          std::make_shared<services::FloorPlanSaver>([page = QPointer<services::SignalRPageService>(&pageService)](
                                                         services::ActionPass pass, models::FloorPlan plan) {
              return saveRoomsFloorPlan(page, std::move(pass), std::move(plan));
          })),
      _operations(std::make_shared<platform::TaskChain>()) {
    setObjectName(QStringLiteral("rooms-screen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Rooms screen"));
    _floorPeople = services::floorPeopleOnPage(pageService, _presenceStore);
    _floorPeople->setStoreAlive([life = _life.watch()] { return life.alive(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    // Scaled down as a whole when narrow, never wrapped.
    auto* top = new widgets::ScaledRow(8, this);
    top->setObjectName(QStringLiteral("rooms-top-row"));
    if (_makeBoard) {
        auto* tabs = new widgets::SurfaceTabs(
            widgets::SurfaceTabs::kRoomsSurface, [this](int index) { switchSurface(index); }, top);
        top->addControl(tabs, tabs->button());
    }
    _viewSwitch = new widgets::CorvButton(
        QString(), [](const ui::AppButtons& b) { return b.neutral; }, this);
    _viewSwitch->setObjectName(QStringLiteral("rooms-view-switch"));
    _viewSwitch->setFixedWidth(116);
    _viewSwitch->setMinHeight(56);
    _viewSwitch->setOnPressed([this] { platform::startUnawaited(togglePlanView(), QStringLiteral("Rooms view")); });
    top->addButton(_viewSwitch);
    top->addStretch();
    top->addButton(widgets::backButton(this, 90));
    column->addWidget(top);

    _body = new QStackedWidget(this);
    widgets::addSpinnerPage(_body);
    _message = widgets::adminLabel(QString(), ui::TextStyle::message, QFont::Normal, nullptr, true, widgets::mutedText);
    _message->setObjectName(QStringLiteral("rooms-message"));
    _message->setAlignment(Qt::AlignCenter);
    _body->addWidget(_message);
    _cards = new RoomsCards([this](const QString& room) { openPicker(room); });
    _body->addWidget(_cards);
    _planFailure =
        new widgets::EmergencyMessage({QStringLiteral("Could not load the floor plan."),
                                       QStringLiteral("It comes from the shared account. Check your connection.")},
                                      [this] { platform::startUnawaited(loadPlan(), QStringLiteral("Rooms plan")); });
    _planFailure->setObjectName(QStringLiteral("rooms-plan-failure"));
    _body->addWidget(_planFailure);
    _planHost = new QWidget;
    auto* planLayout = new QVBoxLayout(_planHost);
    planLayout->setContentsMargins(0, 0, 0, 0);
    _body->addWidget(_planHost);
    column->addWidget(_body, 1);

    if (_account) connect(_account, &services::AccountCurrent::changed, this, [this] { _refresh(); });
    connect(&signalStore, &services::SignalStore::changed, this, [this] {
        if (!_planView) _refresh();
    });
    connect(&pageService.events(), &services::PageEvents::channelUpdates, this, [this] {
        _heldPages.forgetUnknown();
        platform::startUnawaited(load(), QStringLiteral("Rooms load"));
    });
    // A board edited on another computer (a room added or renamed) is read again.
    connect(&pageService.events(), &services::PageEvents::layoutUpdates, this, [this](const QString&) {
        _heldPages.forgetUnknown();
        platform::startUnawaited(load(), QStringLiteral("Rooms load"));
    });
    connect(&pageService.coordinator(), &services::DeliveryCoordinator::roomStates, this,
            [this](const models::NotifySignalBroadcasted& page) {
                platform::startUnawaited(_onRoomState(page), QStringLiteral("Rooms page"));
            });
    _refreshViewSwitch();
    _refresh();
    connect(&deviceOptions, &services::DeviceOptionsService::changed, this, &RoomsScreen::_followDeviceOptions);
    platform::startUnawaited(_loadDeviceOptions(), QStringLiteral("Rooms preferences"));
    platform::startUnawaited(load(), QStringLiteral("Rooms load"));
}

widgets::FloorPlanView* RoomsScreen::planViewWidget() const { return _planWidget.data(); }

RoomsScreen::~RoomsScreen() {
    _life.end();
    if (_sheet) _sheet->close();
}

bool RoomsScreen::_roleCan(int capability) const {
    return _account && widgets::roleCan(*_account, models::Capability(capability));
}

QStringList RoomsScreen::_columnNames() const {
    QStringList names;
    if (_layout)
        for (const models::LayoutItemSet& set : _layout->itemSets()) names << set.name();
    return names;
}

int RoomsScreen::_roomColumnIndex() const {
    const QStringList names = _columnNames();
    if (names.isEmpty()) return -1;
    return models::resolveRoomColumn(names, _roomColumnTitle);
}

QMap<QString, QString> RoomsScreen::_listByRoom() const {
    const int column = _roomColumnIndex();
    if (!_layout || column < 0) return {};
    QMap<QString, QString> links = models::statusListByRoom(column, *_layout);
    const QMap<QString, QString> staff =
        models::statusListByRoom(column, *_layout, models::ButtonPurpose::who, QStringLiteral("people"));
    for (auto it = staff.cbegin(); it != staff.cend(); ++it) links.insert(it.key(), it.value());
    return links;
}

QStringList RoomsScreen::_staffNames() const {
    if (!_layout) return {};
    QStringList names = models::staffNamesFrom(_roomColumnIndex(), *_layout);
    for (const QString& name : _plan.staff())
        if (!names.contains(name)) names << name;
    return names;
}

QList<models::RoomStateButton> RoomsScreen::_patientButtons() const {
    const auto pack = ui::AppThemeLookup::of(const_cast<RoomsScreen*>(this)).pack();
    return models::patientButtonsFrom(_statusLists).value_or(models::defaultPatientStatesFor(pack));
}

QList<models::RoomStateButton> RoomsScreen::_buttonsFor(const QString& name) const {
    const auto pack = ui::AppThemeLookup::of(const_cast<RoomsScreen*>(this)).pack();
    QList<models::RoomStateButton> buttons = models::statusButtonsFor(_listByRoom(), _stateButtons, _statusLists,
                                                                      models::defaultPeopleStatesFor(pack), name);
    if (buttons.isEmpty()) buttons = models::defaultRoomStatesFor(pack);
    return buttons;
}

services::FloorPeopleContext RoomsScreen::_peopleContext() {
    const platform::LifeWatch life = _life.watch();
    services::FloorPeopleContext context;
    context.plan = _plan;
    context.people = _people;
    context.roomStates = _roomStates;
    context.stateButtonsFor = widgets::whileHostAlive(life, [this](const QString& name) { return _buttonsFor(name); });
    context.roomStateChannelId = _roomStateChannel;
    context.onLocalPresence = widgets::whileHostAlive(life, [this](const models::Presence& presence) {
        _people = models::withPresence(_people, presence);
        _refresh();
    });
    context.setRoomState = widgets::whileHostAlive(life, [this](QString room, models::RoomStateButton state) {
        return setState(std::move(room), std::move(state));
    });
    context.patientButtons = _patientButtons();
    return context;
}

QCoro::Task<void> RoomsScreen::_loadDeviceOptions() {
    const platform::LifeWatch life = _life.watch();
    if (!_deviceOptions.loaded()) co_await _deviceOptions.load();
    if (!life.alive()) co_return;
    const models::DeviceOptions& options = _deviceOptions.options();
    _showLastPage = options.roomCardShowLastSignal;
    _planView = options.roomsFloorPlanView;
    _refreshViewSwitch();
    _refresh();
    if (_planView) co_await loadPlan();
}

// The cards follow the choice to show the last page at once; the view is this screen's own.
void RoomsScreen::_followDeviceOptions() {
    const bool showLast = _deviceOptions.options().roomCardShowLastSignal;
    if (showLast == _showLastPage) return;
    _showLastPage = showLast;
    _refresh();
}

QCoro::Task<void> RoomsScreen::load() {
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> page = _pageService;
    if (!page) co_return;
    // Loads overlap (start, channel changes, room operations): only the newest applies.
    const int generation = ++_loadGeneration;
    const std::optional<models::Layout> layout = co_await page->layouts().mainLayout();
    if (!life.alive() || !page || generation != _loadGeneration) co_return;
    _layout = layout;
    _roomStates = _roomStateStore.all();
    _people = _presenceStore.all();
    const QList<models::RoomStateButton> cached = _roomStateStore.cachedList();
    if (!cached.isEmpty()) _stateButtons = cached;
    _loading = false;
    _refresh();
    const models::RoomStateConfig config = co_await page->settingsLayouts().roomStateConfig();
    if (!life.alive() || !page || generation != _loadGeneration) co_return;
    _roomStateChannel = config.channel();
    _roomColumnTitle = config.roomColumnTitle();
    bool linked = false;
    for (const QString& list : _listByRoom())
        if (!list.isEmpty()) linked = true;
    if (linked) {
        const QList<models::StatusList> lists = co_await page->settingsLayouts().statusLists();
        if (!life.alive() || generation != _loadGeneration) co_return;
        _adoptStatusLists(lists);
    }
    if (_planView) co_await loadPlan();
    if (!life.alive() || generation != _loadGeneration) co_return;
    if (!config.buttons().isEmpty()) {
        const platform::PrefStatus cachedNow = _roomStateStore.setCachedList(config.buttons());
        (void)cachedNow;
        _stateButtons = config.buttons();
    }
    _refresh();
    _replayHeldPages();
    emit loaded();
}

void RoomsScreen::_adoptStatusLists(const QList<models::StatusList>& lists) {
    _statusLists = lists;
    // The account's word for a patient (Client, Guest, …) is its patient list's
    // name; the cards and the plan say it wherever they would say "Patient".
    models::setPersonNounOverride(models::personNounFromListName(models::patientListNameFrom(lists)));
}

QCoro::Task<void> RoomsScreen::loadPlan() {
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> page = _pageService;
    if (!page) co_return;
    const services::FloorPlanSaver::ReadMark mark = _planSaver->markRead();
    // The checked read: an unreachable account is not an empty plan.
    const std::optional<models::FloorPlan> plan = co_await page->settingsLayouts().floorPlanChecked();
    if (!life.alive()) co_return;
    _planAnswered = true;
    _planReadable = plan.has_value();
    // A save that ended after the read began holds a newer plan than the answer.
    if (plan && !_planSaver->savedSince(mark)) _plan = *plan;
    _refresh();
}

QString RoomsScreen::bodyName() const {
    const QWidget* current = _body->currentWidget();
    if (current == _message) return QStringLiteral("message");
    if (current == _cards) return QStringLiteral("cards");
    if (current == _planFailure) return QStringLiteral("plan-failure");
    if (current == _planHost) return QStringLiteral("plan");
    return QStringLiteral("spinner");
}

QString RoomsScreen::messageText() const { return _message->text(); }

void RoomsScreen::_refreshViewSwitch() {
    _viewSwitch->setLabel(_planView ? QStringLiteral("Cards") : QStringLiteral("Floor Plan"));
}

void RoomsScreen::_refresh() {
    if (_loading) {
        _body->setCurrentIndex(0);
        return;
    }
    const int column = _roomColumnIndex();
    if (_columnNames().isEmpty() || column < 0 || !_layout) {
        _message->setText(QStringLiteral("No layout on this channel yet."));
        _body->setCurrentWidget(_message);
        return;
    }
    const models::RoomNames names = models::roomNamesFrom(column, *_layout);
    _shownRooms = names.rooms;
    _notShown = names.sharedNames;
    if (names.rooms.isEmpty() && names.sharedNames.isEmpty()) {
        _message->setText(QStringLiteral("No Where buttons yet.\nAdd buttons to the \"") +
                          _layout->itemSets().at(column).name() +
                          QStringLiteral("\" column, or give buttons the Where purpose in Setup."));
        _body->setCurrentWidget(_message);
        return;
    }
    if (_planView) {
        if (!_planAnswered) {
            _body->setCurrentIndex(0);
            return;
        }
        if (!_planReadable) {
            _body->setCurrentWidget(_planFailure);
            return;
        }
        if (!_planWidget) {
            _planWidget = new widgets::FloorPlanView(_planInputs(), _planEnv(), _planHost);
            _planHost->layout()->addWidget(_planWidget);
        } else {
            _planWidget->setData(_planInputs());
        }
        _body->setCurrentWidget(_planHost);
        return;
    }
    const QStringList staff = _staffNames();
    const QList<models::Presence> known = models::knownPeople(_people.values(), staff);
    const QList<models::NotifySignalBroadcasted> recent =
        _signalStore ? _signalStore->recent(300) : QList<models::NotifySignalBroadcasted>{};
    const QMap<QString, models::NotifySignalBroadcasted> last = models::lastSignalByRoom(recent, _shownRooms);
    QPointer<services::SignalRPageService> page = _pageService;
    QList<widgets::RoomStateCardInputs> cards;
    for (const QString& room : _shownRooms) {
        widgets::RoomStateCardInputs in;
        in.room = room;
        if (const auto entry = _roomStates.constFind(room); entry != _roomStates.cend()) in.entry = *entry;
        if (const auto found = last.constFind(room); found != last.cend()) in.lastSignal = *found;
        in.stateButtons = _buttonsFor(room);
        in.showLastSignal = _showLastPage;
        in.clock = [page] { return page ? page->netNow() : models::Timestamp::now(); };
        in.people = models::presentIn(known, room);
        cards << in;
    }
    _cards->setCards(cards, _notShown);
    _body->setCurrentWidget(_cards);
}

widgets::FloorPlanViewEnv RoomsScreen::_planEnv() {
    widgets::PlanViewEnvDeps env;
    env.prefs = &_prefs;
    env.photoDraft = _photoDraft;
    env.note = widgets::whileHostAlive(_life.watch(), [this](const QString& text) { _say(text); });
    return widgets::planViewEnv(std::move(env));
}

void RoomsScreen::openPicker(const QString& room) {
    if (_sheet) _sheet->close();
    const QList<models::RoomStateButton> states = _buttonsFor(room);
    QWidget* window = this->window();
    auto* picker = new RoomsPicker(room, states, (window ? window->width() : width()) - 32);
    _sheet = ui::BottomSheet::open(this, picker, 0.85);
    if (!_sheet) return;
    QPointer<RoomsScreen> self(this);
    QPointer<ui::BottomSheet> sheet = _sheet;
    connect(picker, &RoomsPicker::chosen, this, [self, sheet, room](const models::RoomStateButton& state) {
        if (sheet) sheet->close();
        if (self && widgets::isRouteShown(self))
            platform::startUnawaited(self->setState(room, state), QStringLiteral("Room state"));
    });
}

QCoro::Task<void> RoomsScreen::setState(QString name, models::RoomStateButton state) {
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> page = _pageService;
    // Counted from the click and taken now: the state is told and the staff mark
    // stored when the screen goes meanwhile.
    std::optional<services::UserAction> telling =
        trackRoomsAction(page, QStringLiteral("Room state: %1 %2").arg(name, state.label()));
    const bool staff = _people.contains(QStringLiteral("s:") + name);
    std::optional<services::UserAction> marking;
    if (staff) marking = trackRoomsAction(page, QStringLiteral("Staff mark: %1 %2").arg(name, state.label()));
    const services::FloorPeopleContext context = _peopleContext();
    const std::shared_ptr<services::FloorPeople> floor = _floorPeople;
    // Stored here before it is shown or announced.
    const platform::PrefStatus stored = _roomStateStore.setRoomState(name, state.id(), state.label());
    (void)stored;
    const models::Timestamp now = models::Timestamp::now();
    _roomStates.insert(name, models::RoomStateEntry(now, state.id(), state.label()));
    _refresh();
    bool announced = false;
    if (page)
        announced =
            co_await page->broadcastRoomState(_roomStateChannel, name, state.id(), state.label(), state.alerts());
    if (telling && announced)
        telling->release();
    else if (telling)
        telling->giveUp(services::GiveUpReason::refused);
    if (staff) {
        bool marked = false;
        try {
            // Named local: GCC 12 leaks a co_await temporary when the statement throws.
            QCoro::Task<bool> markingState = floor->markStaffState(context, name, state);
            marked = co_await std::move(markingState);
        } catch (const std::exception&) {
            marked = false;
        }
        if (marking && marked)
            marking->release();
        else if (marking)
            marking->giveUp(services::GiveUpReason::refused);
    }
    if (!life.alive()) co_return;
    if (!announced)
        _say(QStringLiteral("Saved here, but other screens were not told. They will catch up on the next change to ") +
             name + QStringLiteral("."));
    emit stateSet(announced);
}

QCoro::Task<void> RoomsScreen::_onRoomState(models::NotifySignalBroadcasted page) {
    if (models::isPresenceSignal(page)) {
        const std::optional<models::Presence> presence = models::presenceOfSignal(page);
        if (!presence) co_return;
        // The main screen reads the same store and may have stored this move first.
        const auto shown = _people.constFind(presence->key());
        const platform::PrefResult<bool> taken = _presenceStore.accept(
            *presence, shown == _people.cend() ? std::nullopt : std::optional<models::Presence>(*shown));
        if (!taken || !taken.value()) co_return;
        _people = models::withPresence(_people, *presence);
        _refresh();
        co_return;
    }
    if (!models::stateOfStatusSignal(page) || _applyStatusPage(page)) co_return;
    // A room this computer does not know yet, as when it was just renamed
    // elsewhere: held, and the rooms are read again to place it.
    if (_heldPages.hold(page)) platform::startUnawaited(load(), QStringLiteral("Rooms load"));
}

bool RoomsScreen::_applyStatusPage(const models::NotifySignalBroadcasted& page) {
    const std::optional<QString> room = models::roomOfStatusSignal(page, _shownRooms + _staffNames());
    const auto state = models::stateOfStatusSignal(page);
    if (!room || !state) return false;
    const models::Timestamp at = page.created().value_or(models::Timestamp::now());
    const platform::PrefStatus stored = _roomStateStore.setRoomState(*room, state->first, state->second, at);
    (void)stored;
    _roomStates.insert(*room, models::RoomStateEntry(at, state->first, state->second));
    _refresh();
    return true;
}

void RoomsScreen::_replayHeldPages() {
    _heldPages.replay([this](const models::NotifySignalBroadcasted& page) { return _applyStatusPage(page); });
}

QCoro::Task<void> RoomsScreen::togglePlanView() {
    const platform::LifeWatch life = _life.watch();
    _planView = !_planView;
    _refreshViewSwitch();
    _refresh();
    const platform::PrefStatus written =
        co_await _deviceOptions.set(&models::DeviceOptions::roomsFloorPlanView, _planView);
    (void)written;
    if (life.alive() && _planView) co_await loadPlan();
}

void RoomsScreen::switchSurface(int index) {
    if (index == widgets::SurfaceTabs::kRoomsSurface || !_makeBoard) return;
    ui::Navigator* navigator = ui::Navigator::of(this);
    if (!navigator || !navigator->isCurrent(this)) return;
    navigator->pushReplacement(_makeBoard());
}

QCoro::Task<void> RoomsScreen::_afterSend(QCoro::Task<bool> work, std::optional<models::Presence> person,
                                          std::shared_ptr<services::FloorPeople> keep) {
    // `keep` holds the people operations until the work is done, also when the screen goes.
    const platform::LifeWatch life = _life.watch();
    const bool ok = co_await std::move(work);
    keep.reset();
    if (ok || !life.alive()) co_return;
    _say(QStringLiteral("Saved here, but other screens were not told where ") +
         (person ? person->display() : QStringLiteral("this person")) + QStringLiteral(" is."));
}

void RoomsScreen::_say(const QString& text) {
    ui::SnackBarMessenger* messenger = ui::SnackBarMessenger::of(this);
    if (!messenger) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.background = ui::sharedMarks().failure;
    bar.key = QStringLiteral("rooms-note");
    messenger->show(bar);
}

void RoomsScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

// Room management: the operations the floor plan is given behind the role gates. They
// run one at a time, each writing from the layout the account holds when its turn comes,
// so none overwrites another.

QCoro::Task<void> RoomsScreen::_savePlan(models::FloorPlan plan) {
    const platform::LifeWatch life = _life.watch();
    _plan = plan;
    _refresh();
    // Counted from the click: the save reads the settings' layouts before it writes.
    std::optional<services::UserAction> counted = trackRoomsAction(_pageService, QStringLiteral("Floor plan change"));
    bool saved = false;
    if (counted) {
        // Through the saver: whole plans in order, never an older one over a newer one.
        // Named local: GCC 12 leaks a co_await temporary when the statement throws.
        QCoro::Task<bool> saving = _planSaver->save(counted->pass(), std::move(plan));
        saved = co_await services::UserActions::finish(std::move(*counted), std::move(saving));
    }
    if (!saved && life.alive() && widgets::isRouteShown(this))
        _say(QStringLiteral(
            "The floor plan changed here, but the account was not updated. Other screens keep the old plan."));
}

// Each operation holds from its click what its writes need (the page service, the
// operations' chain, the plan saver, the layout and plan it starts from), so it goes
// on when the screen goes meanwhile; what only the screen shows follows while it lives.

RoomsScreen::OperationStart RoomsScreen::_operationStart() const {
    return OperationStart{_layout, _roomColumnIndex(), _plan};
}

QCoro::Task<bool> RoomsScreen::createRoom(QString name, std::optional<models::FloorElement> placed) {
    const platform::LifeWatch life = _life.watch();
    name = name.trimmed();
    if (name.isEmpty()) co_return false;
    const QPointer<services::SignalRPageService> page = _pageService;
    const std::shared_ptr<platform::TaskChain> operations = _operations;
    const std::shared_ptr<services::FloorPlanSaver> planSaver = _planSaver;
    const QString what = QStringLiteral("New room ") + name;
    std::optional<services::UserAction> tracked = trackRoomsAction(page, what);
    // No page service left: nothing can be written.
    if (!tracked) co_return false;
    services::UserAction counted = std::move(*tracked);
    OperationStart start = _operationStart();
    const platform::TaskChain::Turn turn = co_await operations->enter();
    if (life.alive()) start = _operationStart();
    std::optional<models::Layout> layout = co_await freshMainLayout(page);
    if (!layout) layout = start.layout;
    if (!layout) {
        counted.giveUp(services::GiveUpReason::refused);
        co_return false;
    }
    const models::LayoutPurposes purposes = models::LayoutPurposes::infer(layout->itemSets(), start.roomColumn);
    const int column = purposes.mainColumnOf(models::ButtonPurpose::where);
    // Refused here, before anything is sent: named with why, shown while the screen lives.
    const auto decline = [&](const QString& why, bool shown) {
        if (shown && life.alive()) _say(why);
        counted.retell(what + QStringLiteral(": ") + why);
        counted.giveUp(services::GiveUpReason::declined);
    };
    if (column < 0 || column >= layout->itemSets().size()) {
        decline(QStringLiteral("The buttons have no column for rooms."), false);
        co_return false;
    }
    if (allButtonValues(*layout).contains(name)) {
        decline(QStringLiteral("There is already a button called ") + name + QStringLiteral("."), true);
        co_return false;
    }
    // A name the plan has already: the new room could never be placed on it.
    if (const std::optional<QString> taken = planNameTaken(start.plan, name)) {
        decline(*taken, true);
        co_return false;
    }
    QList<models::LayoutItemSet> sets = layout->itemSets();
    const models::LayoutItemSet old = sets.at(column);
    models::LayoutItem added(name, old.items().size(), QStringLiteral("none"), QString());
    if (purposes.defaultFor(column) != models::ButtonPurpose::where)
        added = added.withPurpose(models::ButtonPurpose::where);
    QList<models::LayoutItem> items = old.items();
    items << added;
    sets[column] =
        models::LayoutItemSet(old.name(), items.size(), old.foregroundColor(), old.backgroundColor(), old.tag(), items);
    const bool written = co_await writeLayoutSets(page, counted.pass(), layout->layoutId(), sets);
    if (!written) {
        counted.giveUp(services::GiveUpReason::refused);
        if (life.alive()) _say(QStringLiteral("Could not add ") + name + QStringLiteral(" to the account."));
        co_return false;
    }
    if (life.alive()) {
        _layout = layoutWithSets(*layout, sets);
        _refresh();
    }
    if (placed) {
        // On the plan as a part of its making, by this frame whether or not the screen is
        // still there: shown here at once, then saved after the plans asked for before it.
        counted.retell(what + QStringLiteral(": the buttons written, the floor plan not yet"));
        const models::FloorPlan base = life.alive() ? _plan : start.plan;
        const models::FloorPlan onPlan = base.withStaff(name).withElement(placed->copyWith({.name = name}));
        if (life.alive()) {
            _plan = onPlan;
            _refresh();
        }
        // Named local: GCC 12 leaks a co_await temporary when the statement throws.
        QCoro::Task<bool> placing = planSaver->save(counted.pass(), onPlan);
        if (!co_await std::move(placing)) {
            counted.retell(what + QStringLiteral(": the buttons written, not the floor plan"));
            counted.giveUp(services::GiveUpReason::refused);
            if (life.alive())
                _say(QStringLiteral("Added ") + name +
                     QStringLiteral(", but the floor plan was not updated. Other screens keep the old plan."));
        }
    }
    counted.release();
    if (!life.alive()) co_return true;
    platform::startUnawaited(load(), QStringLiteral("Rooms load"));
    emit operationFinished();
    co_return true;
}

QCoro::Task<void> RoomsScreen::renameRoom(QString oldName, QString newName) {
    const platform::LifeWatch life = _life.watch();
    newName = newName.trimmed();
    if (newName.isEmpty() || newName == oldName.trimmed()) co_return;
    const QPointer<services::SignalRPageService> page = _pageService;
    const std::shared_ptr<platform::TaskChain> operations = _operations;
    const std::shared_ptr<services::FloorPlanSaver> planSaver = _planSaver;
    const services::RoomStateStore store = _roomStateStore;
    const QString what = QStringLiteral("Rename room %1 to %2").arg(oldName, newName);
    std::optional<services::UserAction> tracked = trackRoomsAction(page, what);
    // No page service left: nothing can be written.
    if (!tracked) co_return;
    services::UserAction counted = std::move(*tracked);
    OperationStart start = _operationStart();
    RoomCarry carry = _carryOf(oldName, newName);
    const platform::TaskChain::Turn turn = co_await operations->enter();
    if (life.alive()) {
        start = _operationStart();
        carry = _carryOf(oldName, newName);
    }
    // Not done, with why: shown while the screen lives, named in the log in any case.
    const auto refuse = [&](const QString& why) {
        if (life.alive()) _say(why);
        counted.retell(what + QStringLiteral(": ") + why);
        counted.giveUp(services::GiveUpReason::refused);
    };
    // Refused here, before anything is sent: the account has not been asked.
    const auto decline = [&](const QString& why, bool shown) {
        if (shown && life.alive()) _say(why);
        counted.retell(what + QStringLiteral(": ") + why);
        counted.giveUp(services::GiveUpReason::declined);
    };
    std::optional<models::Layout> layout = co_await freshMainLayout(page);
    if (!layout) layout = start.layout;
    if (!layout) {
        refuse(QStringLiteral("The buttons could not be read."));
        co_return;
    }
    if (allButtonValues(*layout).contains(newName)) {
        decline(QStringLiteral("There is already a button called ") + newName + QStringLiteral("."), true);
        co_return;
    }
    // The plan cannot take a name one of its elements has: the buttons would be
    // renamed and the plan not, leaving the room off it for good.
    if (const std::optional<QString> taken = planNameTaken(start.plan, newName)) {
        decline(*taken, true);
        co_return;
    }
    const std::optional<QList<models::LayoutItemSet>> renamed = withButtonsOf(
        *layout, start.roomColumn, models::ButtonPurpose::where, oldName, [&newName](const models::LayoutItem& was) {
            return models::LayoutItem(newName, was.sortOrder(), was.sound(), was.tag());
        });
    if (!renamed) {
        decline(QStringLiteral("There is no button called ") + oldName + QStringLiteral(" among the rooms."), false);
        co_return;
    }
    const QList<models::LayoutItemSet> sets = *renamed;
    // The plan first, then the buttons, each put back when the other is not taken, by
    // this frame whether or not the screen is still there: both carry the new name or
    // neither. The action's name says how far it got, for a quit that cuts it short.
    const models::FloorPlan renamedPlan = start.plan.renamed(oldName, newName);
    // A room not on the plan leaves the plan as it is.
    const bool onPlan = start.plan.byName(oldName).has_value();
    if (onPlan) {
        counted.retell(what + QStringLiteral(": the floor plan unconfirmed, the buttons not written"));
        // Named local: GCC 12 leaks a co_await temporary when the statement throws.
        QCoro::Task<bool> savingPlan = planSaver->save(counted.pass(), renamedPlan);
        if (!co_await std::move(savingPlan)) {
            refuse(QStringLiteral("Could not rename ") + oldName +
                   QStringLiteral(": the floor plan was not updated, so nothing was renamed."));
            co_return;
        }
        if (life.alive()) {
            _plan = renamedPlan;
            _refresh();
        }
        counted.retell(what + QStringLiteral(": the floor plan written, the buttons unconfirmed"));
    }
    // Named local: GCC 12 leaks a co_await temporary when the statement throws.
    QCoro::Task<bool> writing = writeLayoutSets(page, counted.pass(), layout->layoutId(), sets);
    if (!co_await std::move(writing)) {
        bool restored = true;
        if (onPlan) {
            // Named local: GCC 12 leaks a co_await temporary when the statement throws.
            QCoro::Task<bool> restoring = planSaver->save(counted.pass(), start.plan);
            restored = co_await std::move(restoring);
        }
        if (life.alive()) {
            _plan = restored ? start.plan : renamedPlan;
            _refresh();
        }
        refuse(restored ? QStringLiteral("Could not rename ") + oldName +
                              QStringLiteral(": the buttons were not updated, so the floor plan keeps the old name.")
                        : QStringLiteral("Renamed ") + oldName + QStringLiteral(" to ") + newName +
                              QStringLiteral(" on the floor plan, but the buttons were not updated."));
        co_return;
    }
    if (life.alive()) {
        _layout = layoutWithSets(*layout, sets);
        if (carry.state)
            _roomStates.insert(newName,
                               models::RoomStateEntry(carry.state->at(), carry.state->wireId(), carry.state->label()));
        _refresh();
    }
    counted.retell(what + QStringLiteral(": the floor plan and the buttons written, the others not yet told"));
    // The room's state and people go with it, told to the others whether or not the
    // screen is still there.
    // Named local: GCC 12 leaks a co_await temporary when the statement throws.
    QCoro::Task<bool> carrying = carryRoom(page, store, newName, std::move(carry));
    if (!co_await std::move(carrying)) {
        refuse(QStringLiteral("Renamed ") + oldName + QStringLiteral(" to ") + newName +
               QStringLiteral(", but other screens were not told who and what is in it."));
    } else {
        counted.release();
    }
    if (!life.alive()) co_return;
    co_await load();
    if (life.alive()) emit operationFinished();
}

RoomCarry RoomsScreen::_carryOf(const QString& oldName, const QString& newName) {
    RoomCarry carry;
    if (const auto it = _roomStates.constFind(oldName); it != _roomStates.constEnd()) {
        carry.state = *it;
        carry.buttons = _buttonsFor(newName);
    }
    for (const models::Presence& person : _people)
        if (!person.gone() && person.room() == std::optional<QString>(oldName)) carry.people << person;
    carry.channel = _roomStateChannel;
    carry.context = _peopleContext();
    carry.floor = _floorPeople;
    return carry;
}

QCoro::Task<void> RoomsScreen::_assignStaffList(QString staffName, QString listId) {
    const platform::LifeWatch life = _life.watch();
    const QPointer<services::SignalRPageService> page = _pageService;
    const std::shared_ptr<platform::TaskChain> operations = _operations;
    std::optional<services::UserAction> tracked =
        trackRoomsAction(page, QStringLiteral("Status words for ") + staffName);
    // No page service left: nothing can be written.
    if (!tracked) co_return;
    services::UserAction counted = std::move(*tracked);
    OperationStart start = _operationStart();
    const platform::TaskChain::Turn turn = co_await operations->enter();
    if (life.alive()) start = _operationStart();
    std::optional<models::Layout> layout = co_await freshMainLayout(page);
    if (!layout) layout = start.layout;
    if (!layout) {
        counted.giveUp(services::GiveUpReason::refused);
        co_return;
    }
    // Written even when every such button was linked already.
    const std::optional<QList<models::LayoutItemSet>> sets = withButtonsOf(
        *layout, start.roomColumn, models::ButtonPurpose::who, staffName, [&listId](const models::LayoutItem& was) {
            if (models::statusListIdOf(was) == listId) return was;
            return models::LayoutItem(was.value(), was.sortOrder(), was.sound(),
                                      models::tagWithStatusListId(was.tag(), listId));
        });
    if (!sets) {
        // Refused here, before anything is sent: the person's button went meanwhile.
        counted.retell(QStringLiteral("Status words for ") + staffName +
                       QStringLiteral(": There is no button called ") + staffName +
                       QStringLiteral(" among the staff."));
        counted.giveUp(services::GiveUpReason::declined);
        co_return;
    }
    const bool written = co_await writeLayoutSets(page, counted.pass(), layout->layoutId(), *sets);
    if (!written) counted.giveUp(services::GiveUpReason::refused);
    if (!life.alive()) co_return;
    if (!written) {
        _say(QStringLiteral("Could not save the status words for ") + staffName + QStringLiteral("."));
        co_return;
    }
    co_await load();
}

QCoro::Task<widgets::FloorPhotoWrite> RoomsScreen::_planFromPhoto(QStringList rooms, bool replace,
                                                                  models::FloorPlan plan) {
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> page = _pageService;
    widgets::FloorPhotoWrite written;
    if (!page) co_return written;
    const std::shared_ptr<platform::TaskChain> operations = _operations;
    const std::shared_ptr<services::FloorPlanSaver> planSaver = _planSaver;
    std::optional<services::UserAction> tracked = trackRoomsAction(page, services::photoPlanAction(rooms));
    // No page service left: nothing can be written.
    if (!tracked) co_return written;
    services::UserAction counted = std::move(*tracked);
    const platform::TaskChain::Turn turn = co_await operations->enter();
    if (!page) {
        counted.giveUp(services::GiveUpReason::sessionClosed);
        co_return written;
    }
    services::BoardOps ops = services::boardOpsOf(*page, counted.pass());
    // Shown here once the buttons are written, while the screen lives; the plan's own
    // write follows the plans asked for before it.
    const std::function<void()> planStarts = widgets::whileHostAlive(life, [this, plan] {
        _plan = plan;
        _refresh();
    });
    // Named local: GCC 12 leaks a co_await temporary when the statement throws.
    QCoro::Task<services::RoomsAndPlan> writing = services::setRoomsThenPlan(
        std::move(counted), std::move(ops), std::move(rooms), replace, plan, planSaver, planStarts);
    const services::RoomsAndPlan done = co_await std::move(writing);
    written.roomsChanged = done.roomsChanged;
    written.planSaved = done.planSaved;
    if (!life.alive()) co_return written;
    if (done.roomsChanged && !done.planSaved)
        _say(QStringLiteral(
            "The floor plan changed here, but the account was not updated. Other screens keep the old plan."));
    if (done.roomsChanged) platform::startUnawaited(load(), QStringLiteral("Rooms load"));
    co_return written;
}

QCoro::Task<QList<models::StatusList>> RoomsScreen::_allStatusLists() {
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> page = _pageService;
    QList<models::RoomStateButton> states = _stateButtons;
    if (states.isEmpty()) states = models::defaultRoomStatesFor(ui::AppThemeLookup::of(this).pack());
    QList<models::StatusList> lists;
    if (page) lists = co_await page->settingsLayouts().statusLists();
    if (life.alive()) _adoptStatusLists(lists);
    QList<models::StatusList> all = models::allStatusLists(states, lists);
    co_return all;
}

widgets::FloorViewInputs RoomsScreen::_planInputs() {
    widgets::FloorHost host;
    host.life = _life.watch();
    host.plan = _plan;
    host.roomNames = _shownRooms;
    host.staffNames = _staffNames();
    host.roomStates = _roomStates;
    host.people = _people;
    host.patientButtons = _patientButtons();
    host.stateButtonsFor = [this](const QString& name) { return _buttonsFor(name); };
    host.changePeople = [this](widgets::FloorPeopleChange change, std::optional<models::Presence> person) {
        QCoro::Task<bool> work = change(*_floorPeople, _peopleContext());
        return _afterSend(std::move(work), std::move(person), _floorPeople);
    };
    host.setRoomState = [this](QString name, models::RoomStateButton state) {
        return setState(std::move(name), std::move(state));
    };
    host.savePlan = [this](models::FloorPlan plan) { return _savePlan(std::move(plan)); };
    const bool editsRooms = _roleCan(int(models::Capability::editRooms));
    if (editsRooms)
        host.planFromPhoto = [this](QStringList rooms, bool replace, models::FloorPlan plan) {
            return _planFromPhoto(std::move(rooms), replace, std::move(plan));
        };
    host.mayStartNewDay = _roleCan(int(models::Capability::resetNumbers));
    // No design edits over a plan that could not be read.
    host.mayDesign = _planReadable && _roleCan(int(models::Capability::designFloor));
    widgets::FloorViewInputs in = widgets::floorHostInputs(std::move(host));

    // This surface's own: the status words of staff, and rooms made and renamed on the plan.
    const platform::LifeWatch life = _life.watch();
    in.loadStatusLists = widgets::whileHostAlive(life, [this] { return _allStatusLists(); });
    in.onAssignStaffList = widgets::whileHostAlive(
        life, [this](QString staff, QString list) { return _assignStaffList(std::move(staff), std::move(list)); });
    in.staffListOf = widgets::whileHostAlive(life, [this](const QString& name) { return _listByRoom().value(name); });
    if (editsRooms) {
        in.onRenameRoom = widgets::whileHostAlive(life, [this](QString oldName, QString newName) {
            return renameRoom(std::move(oldName), std::move(newName));
        });
        in.onCreateRoom = widgets::whileHostAlive(life, [this](QString name, models::FloorElement placed) {
            return createRoom(std::move(name), std::move(placed));
        });
    }
    return in;
}

}  // namespace corvane::screens
