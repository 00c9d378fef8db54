/*
 * Shows the rooms of the main layout as cards or as a floor plan, and sets their states. load()
 * and loadPlan() fill the members from the local stores and the page service, incoming signals
 * change them piece by piece, and _refresh() turns them into the page on show, so a changed member
 * needs a _refresh() to be seen. The coroutines that wait can outlast the widget: they take a
 * LifeWatch first and test it before they touch members again. A new state goes through
 * setState(), which stores it, shows it and then tells the other screens.
 */
#include "screens/rooms/rooms_screen.h"

#include "models/board/button_purpose.h"
#include "models/core/role.h"
#include "models/people/presence_page.h"
#include "models/rooms/room_signals.h"
#include "models/rooms/room_state_defaults.h"
#include "platform/unawaited_task.h"
#include "screens/rooms/room_account_writes.h"
#include "screens/rooms/rooms_cards.h"
#include "screens/rooms/rooms_management.h"
#include "screens/rooms/rooms_picker.h"
#include "services/auth/account_service.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_options_service.h"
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

// The widgets are built first, then the services connected, then the loads started, because
// _refresh() uses _body, _message and _cards without a null test. An empty `makeBoard` means there
// is no board to switch to, and a null `account` means no capabilities.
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
              // The saver holds the page service as a QPointer, which turns null when the service
              // goes, so a save that comes later can tell.
              return saveRoomsFloorPlan(page, std::move(pass), std::move(plan));
          })),
      _operations(std::make_shared<platform::TaskChain>()) {
    setObjectName(QStringLiteral("rooms-screen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Rooms screen"));
    _floorPeople = services::floorPeopleOnPage(pageService, _presenceStore);
    // The people operations are shared and can outlast this screen (see _afterSend()), but
    // _presenceStore is a member and goes with it. This callback is how they learn whether the
    // store is still there.
    _floorPeople->setStoreAlive([life = _life.watch()] { return life.alive(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    // Scaled down as a whole when narrow, never wrapped.
    auto* top = new widgets::ScaledRow(8, this);
    top->setObjectName(QStringLiteral("rooms-top-row"));
    // No tabs without a board factory, as switchSurface() would have nothing to open.
    if (_makeBoard) {
        auto* tabs = new widgets::SurfaceTabs(
            widgets::SurfaceTabs::kRoomsSurface, [this](int index) { switchSurface(index); }, top);
        top->addControl(tabs, tabs->button());
    }
    // Made without a text: _refreshViewSwitch() sets it, at the end of the constructor and after
    // each change of view.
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
    // The spinner must stay the first page: _refresh() shows it by index 0, the others by pointer.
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
    // Made without a parent, as addWidget() hands it to the stack. Its layout has to exist from
    // the start, because _refresh() puts the plan view into it when the first plan has been read.
    _planHost = new QWidget;
    auto* planLayout = new QVBoxLayout(_planHost);
    planLayout->setContentsMargins(0, 0, 0, 0);
    _body->addWidget(_planHost);
    column->addWidget(_body, 1);

    // The plan's rights come from the account's role and are worked out again in _planInputs(), so
    // a changed account needs a refresh to take effect.
    if (_account) connect(_account, &services::AccountCurrent::changed, this, [this] { _refresh(); });
    // The last signal of a room is shown on the cards and not passed to the plan, so new signals
    // need no refresh in plan view.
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
    // Neither of the two is awaited, and they may end in either order. _loadDeviceOptions() reads
    // the plan itself if the stored view is the plan, and load() reads it as well if _planView is
    // set by the time it gets there.
    platform::startUnawaited(_loadDeviceOptions(), QStringLiteral("Rooms preferences"));
    platform::startUnawaited(load(), QStringLiteral("Rooms load"));
}

widgets::FloorPlanView* RoomsScreen::planViewWidget() const { return _planWidget.data(); }

// The life is ended first, so that coroutines and callbacks still under way find the screen gone
// before its members are destroyed. An open picker is about this screen's rooms and is closed with
// it.
RoomsScreen::~RoomsScreen() {
    _life.end();
    if (_sheet) _sheet->close();
}

// Without an account the answer is no, which leaves the plan with neither room edits nor design.
// Callers pass a models::Capability cast to int, and it is cast back here.
bool RoomsScreen::_roleCan(int capability) const {
    return _account && widgets::roleCan(*_account, models::Capability(capability));
}

QStringList RoomsScreen::_columnNames() const {
    QStringList names;
    if (_layout)
        for (const models::LayoutItemSet& set : _layout->itemSets()) names << set.name();
    return names;
}

// Gives -1 when there is no layout or the layout has no columns. _refresh() tests for a negative
// index before it calls at(column), which would otherwise be out of range.
int RoomsScreen::_roomColumnIndex() const {
    const QStringList names = _columnNames();
    if (names.isEmpty()) return -1;
    return models::resolveRoomColumn(names, _roomColumnTitle);
}

// Maps a name to the status list linked to it, the rooms first and the staff after them. insert()
// replaces, so a name found in both ends up with its staff list.
QMap<QString, QString> RoomsScreen::_listByRoom() const {
    const int column = _roomColumnIndex();
    if (!_layout || column < 0) return {};
    QMap<QString, QString> links = models::statusListByRoom(column, *_layout);
    const QMap<QString, QString> staff =
        models::statusListByRoom(column, *_layout, models::ButtonPurpose::who, QStringLiteral("people"));
    for (auto it = staff.cbegin(); it != staff.cend(); ++it) links.insert(it.key(), it.value());
    return links;
}

// The names from the layout come first, in their order, followed by those that appear on the plan
// alone; a name in both is listed once. Without a layout the list is empty, even if the plan has
// staff.
QStringList RoomsScreen::_staffNames() const {
    if (!_layout) return {};
    QStringList names = models::staffNamesFrom(_roomColumnIndex(), *_layout);
    for (const QString& name : _plan.staff())
        if (!names.contains(name)) names << name;
    return names;
}

// The account's patient list wins when patientButtonsFrom() finds one. Otherwise, also before the
// lists have been read, the defaults of the theme's pack stand in.
QList<models::RoomStateButton> RoomsScreen::_patientButtons() const {
    const auto pack = ui::AppThemeLookup::of(const_cast<RoomsScreen*>(this)).pack();
    return models::patientButtonsFrom(_statusLists).value_or(models::defaultPatientStatesFor(pack));
}

// Serves rooms and staff alike. The defaults for people go into the lookup itself, while those for
// rooms step in afterwards, when the lookup gave no buttons at all.
QList<models::RoomStateButton> RoomsScreen::_buttonsFor(const QString& name) const {
    const auto pack = ui::AppThemeLookup::of(const_cast<RoomsScreen*>(this)).pack();
    QList<models::RoomStateButton> buttons = models::statusButtonsFor(_listByRoom(), _stateButtons, _statusLists,
                                                                      models::defaultPeopleStatesFor(pack), name);
    if (buttons.isEmpty()) buttons = models::defaultRoomStatesFor(pack);
    return buttons;
}

// A snapshot for one operation: plan, people and states are copied as they stand now, and a later
// load() does not change them. The callbacks do reach back into the screen, which may be gone by
// then, so they are wrapped in whileHostAlive().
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

// The options may be loaded already, in which case there is no wait. The stored view is set before
// the refresh, so the screen goes straight to it, and the plan is read last because it takes a
// request.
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
    // The handler is not told which option changed, so it compares; a change to another option
    // ends here without rebuilding the cards.
    if (showLast == _showLastPage) return;
    _showLastPage = showLast;
    _refresh();
}

// Works in two stages: the layout with the locally stored states is shown first, then the
// account's settings, status lists and plan are added and shown again. After each wait it tests
// that the screen lives and that no newer load has begun. A load that is overtaken stops without
// emitting loaded().
QCoro::Task<void> RoomsScreen::load() {
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> page = _pageService;
    if (!page) co_return;
    // Loads overlap (start, channel changes, room operations): only the newest applies.
    const int generation = ++_loadGeneration;
    const std::optional<models::Layout> layout = co_await page->layouts().mainLayout();
    // If load 1 is waiting when load 2 starts, the counter goes to 2; load 1 then resumes with 1,
    // finds the difference and stops, so its older layout cannot replace the newer one.
    if (!life.alive() || !page || generation != _loadGeneration) co_return;
    _layout = layout;
    // Taking the whole map loses no state set during the wait, because setState() and
    // _applyStatusPage() write to the store before they change the map.
    _roomStates = _roomStateStore.all();
    _people = _presenceStore.all();
    const QList<models::RoomStateButton> cached = _roomStateStore.cachedList();
    // An empty cache leaves the present buttons alone instead of clearing them.
    if (!cached.isEmpty()) _stateButtons = cached;
    _loading = false;
    _refresh();
    const models::RoomStateConfig config = co_await page->settingsLayouts().roomStateConfig();
    if (!life.alive() || !page || generation != _loadGeneration) co_return;
    _roomStateChannel = config.channel();
    // Must be set before _listByRoom() is called below, which finds the room column by this title.
    _roomColumnTitle = config.roomColumnTitle();
    // The status lists are asked for when at least one name has a list linked to it; otherwise the
    // request is spared.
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
    // A config without buttons replaces neither the cache nor the buttons in use.
    if (!config.buttons().isEmpty()) {
        const platform::PrefStatus cachedNow = _roomStateStore.setCachedList(config.buttons());
        (void)cachedNow;
        _stateButtons = config.buttons();
    }
    _refresh();
    // Comes after _refresh(), which rebuilds _shownRooms from the new layout and column title. The
    // replay looks rooms up there, so in the other order a room just renamed could still be
    // unknown.
    _replayHeldPages();
    emit loaded();
}

// Does not refresh by itself: load() does that further on, and the new noun appears then.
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
    // Taken before the wait. If a read starts, the user saves a newer plan and the read then
    // answers with the old one, the mark shows that a save came between and _plan is kept. A mark
    // taken after the wait would miss that save.
    const services::FloorPlanSaver::ReadMark mark = _planSaver->markRead();
    // The checked read: an unreachable account is not an empty plan.
    const std::optional<models::FloorPlan> plan = co_await page->settingsLayouts().floorPlanChecked();
    if (!life.alive()) co_return;
    // Two flags for three cases: no answer yet shows the spinner, an answer without a plan the
    // failure page, and a plan the view. Both are set at each read, so a failed one brings up the
    // failure page even after an earlier success, while _plan keeps its last content.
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
    // The spinner is what remains, as it is not kept in a pointer to compare with.
    return QStringLiteral("spinner");
}

QString RoomsScreen::messageText() const { return _message->text(); }

// The label names the view a press leads to, not the one on show: in plan view it reads "Cards".
void RoomsScreen::_refreshViewSwitch() {
    _viewSwitch->setLabel(_planView ? QStringLiteral("Cards") : QStringLiteral("Floor Plan"));
}

// Takes the first case that fits: still loading, no usable layout, no rooms, the plan with its own
// waiting and failure pages, and last the cards. It works from what is held locally and never
// waits, so it can follow any change of a member.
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
    // Set in plan view too, since _planInputs() and _applyStatusPage() read it. The returns above
    // leave the previous list standing.
    _shownRooms = names.rooms;
    _notShown = names.sharedNames;
    // Shared names alone are enough to go on: the cards are given them as not shown, and the
    // message would wrongly say that there are no buttons.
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
        // The view is built once and afterwards given new data. Building it at each refresh would
        // throw away whatever it holds itself.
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
        // A room without a stored state, or without a recent signal, leaves that field at its
        // default; the card is made all the same.
        if (const auto entry = _roomStates.constFind(room); entry != _roomStates.cend()) in.entry = *entry;
        if (const auto found = last.constFind(room); found != last.cend()) in.lastSignal = *found;
        in.stateButtons = _buttonsFor(room);
        in.showLastSignal = _showLastPage;
        // Captures the guarded page service and not the screen. If the service has gone, the card
        // falls back to this computer's time.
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
    // At most one picker is open, so an earlier one is closed before the next is built.
    if (_sheet) _sheet->close();
    const QList<models::RoomStateButton> states = _buttonsFor(room);
    QWidget* window = this->window();
    // The picker fixes its buttons per row when it is built, so the width has to be known here; it
    // is taken from the whole window, not from this screen.
    auto* picker = new RoomsPicker(room, states, (window ? window->width() : width()) - 32);
    _sheet = ui::BottomSheet::open(this, picker, 0.85);
    if (!_sheet) return;
    QPointer<RoomsScreen> self(this);
    // A copy of the pointer, so that the handler closes the sheet its own picker sits in, even if
    // _sheet points to another by then.
    QPointer<ui::BottomSheet> sheet = _sheet;
    connect(picker, &RoomsPicker::chosen, this, [self, sheet, room](const models::RoomStateButton& state) {
        // The sheet goes first, and the screen is tested after that, so no state is set for a
        // screen that is gone or no longer shown.
        if (sheet) sheet->close();
        if (self && widgets::isRouteShown(self))
            platform::startUnawaited(self->setState(room, state), QStringLiteral("Room state"));
    });
}

// Stores the state, shows it, announces it and, for staff, marks it as well. The arguments come by
// value because the coroutine reads them after its caller has moved on. All that the later steps
// need is put into locals before the first wait, so the staff mark goes ahead if the screen is
// closed during the broadcast.
QCoro::Task<void> RoomsScreen::setState(QString name, models::RoomStateButton state) {
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> page = _pageService;
    // Counted from the click and taken now: the state is told and the staff mark
    // stored when the screen goes meanwhile.
    std::optional<services::UserAction> telling =
        trackRoomsAction(page, QStringLiteral("Room state: %1 %2").arg(name, state.label()));
    // Staff are kept in _people under a prefixed key: the name "Nurse 1" is looked up as "s:Nurse
    // 1". If there is no such entry, the name gets the broadcast but no mark.
    const bool staff = _people.contains(QStringLiteral("s:") + name);
    std::optional<services::UserAction> marking;
    if (staff) marking = trackRoomsAction(page, QStringLiteral("Staff mark: %1 %2").arg(name, state.label()));
    // Built now, because it reads members that may no longer exist after the broadcast. The shared
    // pointer below keeps the people operations alive for the same stretch.
    const services::FloorPeopleContext context = _peopleContext();
    const std::shared_ptr<services::FloorPeople> floor = _floorPeople;
    // Stored here before it is shown or announced.
    const platform::PrefStatus stored = _roomStateStore.setRoomState(name, state.id(), state.label());
    (void)stored;
    const models::Timestamp now = models::Timestamp::now();
    _roomStates.insert(name, models::RoomStateEntry(now, state.id(), state.label()));
    _refresh();
    // Stays false when the page service is gone; the state then counts as saved here but not told.
    bool announced = false;
    if (page)
        announced =
            co_await page->broadcastRoomState(_roomStateChannel, name, state.id(), state.label(), state.alerts());
    // A tracked action is ended on both paths, released on success and given up otherwise. It can
    // also be absent, hence the test in each branch.
    if (telling && announced)
        telling->release();
    else if (telling)
        telling->giveUp(services::GiveUpReason::refused);
    if (staff) {
        bool marked = false;
        // An exception counts as a failed mark. Uncaught, it would skip the end of `marking` and
        // the stateSet signal below.
        try {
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
    // Members are touched again from here on. The note and the signal go by `announced` alone; a
    // failed staff mark appears in neither.
    if (!life.alive()) co_return;
    if (!announced)
        _say(QStringLiteral("Saved here, but other screens were not told. They will catch up on the next change to ") +
             name + QStringLiteral("."));
    emit stateSet(announced);
}

// Sorts an incoming page: a presence moves a person, a status sets the state of a room or staff
// member, and anything else is dropped.
QCoro::Task<void> RoomsScreen::_onRoomState(models::NotifySignalBroadcasted page) {
    if (models::isPresenceSignal(page)) {
        const std::optional<models::Presence> presence = models::presenceOfSignal(page);
        if (!presence) co_return;
        // The main screen reads the same store and may have stored this move first.
        const auto shown = _people.constFind(presence->key());
        const platform::PrefResult<bool> taken = _presenceStore.accept(
            *presence, shown == _people.cend() ? std::nullopt : std::optional<models::Presence>(*shown));
        // Ends here both when the store could not take the presence and when it turned it down, so
        // the people shown stay as they were.
        if (!taken || !taken.value()) co_return;
        _people = models::withPresence(_people, *presence);
        _refresh();
        co_return;
    }
    // The second test does the work: _applyStatusPage() stores and shows the state, and what goes
    // on from here is a status whose name was not found.
    if (!models::stateOfStatusSignal(page) || _applyStatusPage(page)) co_return;
    // A room this computer does not know yet, as when it was just renamed
    // elsewhere: held, and the rooms are read again to place it.
    if (_heldPages.hold(page)) platform::startUnawaited(load(), QStringLiteral("Rooms load"));
}

// Returns false, with nothing changed, when the page fits none of the shown rooms or staff names
// or carries no state. _onRoomState() and the replay both rely on that answer.
bool RoomsScreen::_applyStatusPage(const models::NotifySignalBroadcasted& page) {
    const std::optional<QString> room = models::roomOfStatusSignal(page, _shownRooms + _staffNames());
    const auto state = models::stateOfStatusSignal(page);
    if (!room || !state) return false;
    // The page's own time is used, so a page made at 10:02 and replayed at 10:05 still gives a
    // state from 10:02. The present time stands in when the page has none.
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

// The view changes at once and the choice is stored afterwards; if storing it fails, the change
// still holds for this screen.
QCoro::Task<void> RoomsScreen::togglePlanView() {
    const platform::LifeWatch life = _life.watch();
    _planView = !_planView;
    _refreshViewSwitch();
    _refresh();
    const platform::PrefStatus written =
        co_await _deviceOptions.set(&models::DeviceOptions::roomsFloorPlanView, _planView);
    (void)written;
    // _planView is tested again because another press during the write may have gone back to the
    // cards, which need no plan.
    if (life.alive() && _planView) co_await loadPlan();
}

void RoomsScreen::switchSurface(int index) {
    // Pressing the tab of the surface already on show does nothing.
    if (index == widgets::SurfaceTabs::kRoomsSurface || !_makeBoard) return;
    ui::Navigator* navigator = ui::Navigator::of(this);
    // Only the current page is replaced, so a press that comes through while another page is on
    // top has no effect.
    if (!navigator || !navigator->isCurrent(this)) return;
    navigator->pushReplacement(_makeBoard());
}

// Waits for a people operation and speaks up on failure alone. The arguments come by value, as the
// calling lambda has returned by the time the work ends.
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
    // Without a messenger around this screen the note is dropped.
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

// Layout, column and plan are copied at the same moment and so belong together; a load() that
// finishes during the operation changes the members but not this copy.
RoomsScreen::OperationStart RoomsScreen::_operationStart() const {
    return OperationStart{_layout, _roomColumnIndex(), _plan};
}

QCoro::Task<bool> RoomsScreen::createRoom(QString name, std::optional<models::FloorElement> placed) {
    return RoomsManagement::createRoom(this, std::move(name), std::move(placed));
}

QCoro::Task<void> RoomsScreen::renameRoom(QString oldName, QString newName) {
    return RoomsManagement::renameRoom(this, std::move(oldName), std::move(newName));
}

// Gathers what has to follow a room to its new name: its state, the people in it, and the channel
// and people operations needed to tell others. The buttons are looked up under the new name, so
// the result depends on whether _layout already holds it.
RoomCarry RoomsScreen::_carryOf(const QString& oldName, const QString& newName) {
    RoomCarry carry;
    // A room without a stored state has none to carry, and the buttons then stay empty too.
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

// Built anew at each refresh in plan view. The callbacks in `host` capture a bare `this` and
// travel together with host.life; those set on `in` afterwards do not pass through
// floorHostInputs() and are wrapped in whileHostAlive() here.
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
        // The context is made at the time of the change, not of the refresh, so it holds the
        // latest people. `change` works on a reference to the people operations, which is why
        // _afterSend() is given the shared pointer to keep.
        QCoro::Task<bool> work = change(*_floorPeople, _peopleContext());
        return _afterSend(std::move(work), std::move(person), _floorPeople);
    };
    host.setRoomState = [this](QString name, models::RoomStateButton state) {
        return setState(std::move(name), std::move(state));
    };
    host.savePlan = [this](models::FloorPlan plan) { return RoomsManagement::savePlan(this, std::move(plan)); };
    // Without this right the callbacks for photos, renaming and new rooms are left unset, rather
    // than set and refusing when called.
    const bool editsRooms = _roleCan(int(models::Capability::editRooms));
    if (editsRooms)
        host.planFromPhoto = [this](QStringList rooms, bool replace, models::FloorPlan plan) {
            return RoomsManagement::planFromPhoto(this, std::move(rooms), replace, std::move(plan));
        };
    host.mayStartNewDay = _roleCan(int(models::Capability::resetNumbers));
    // No design edits over a plan that could not be read.
    host.mayDesign = _planReadable && _roleCan(int(models::Capability::designFloor));
    widgets::FloorViewInputs in = widgets::floorHostInputs(std::move(host));

    // This surface's own: the status words of staff, and rooms made and renamed on the plan.
    const platform::LifeWatch life = _life.watch();
    in.loadStatusLists = widgets::whileHostAlive(life, [this] { return RoomsManagement::allStatusLists(this); });
    in.onAssignStaffList = widgets::whileHostAlive(life, [this](QString staff, QString list) {
        return RoomsManagement::assignStaffList(this, std::move(staff), std::move(list));
    });
    // Gives an empty string for a name without a linked list.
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
