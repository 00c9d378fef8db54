/*
 * Builds the room band and the room picker over one shared set of room actions, and turns signals
 * and pages into people being picked up or moved between rooms. Device options, account settings
 * and the current pick flow in from the screen's state and the actions, and are applied once at
 * construction and again on each change signal. Work on a page refreshes the main layout first,
 * then hands over to the patients part; following a paged target also moves the staff member. That
 * work is asynchronous, so it checks that this object is still alive before touching members after
 * a wait.
 */
#include "screens/main/rooms/main_rooms.h"

#include "models/signals/reply_intents.h"
#include "models/signals/signal_notification.h"
#include "screens/main/rooms/patients_from_pages.h"
#include "screens/main/rooms/room_band.h"
#include "screens/main/rooms/room_picker.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/shell/main_shell.h"
#include "services/page/page_service.h"
#include "services/people/floor_people.h"
#include "services/people/page_floor_people.h"
#include "services/rooms/room_state_recorder.h"
#include "widgets/rooms/second_ticker.h"

namespace corvane::screens {

MainRooms::MainRooms(MainShell& screen)
    : QObject(&screen.widget()), _screen(screen), _ticker(std::make_shared<widgets::SecondTicker>()) {
    // People work may finish after the screen handed its services back: never
    // reach a page service that is gone.
    services::RoomStateRecorder& recorder = screen.roomStateRecorder();
    _people = services::floorPeopleOnPage(screen.pageService(), recorder.presenceStore());
    // The store belongs to the recorder, which the screen releases on disposal.
    _people->setStoreAlive([screen = QPointer<MainShell>(&screen)] {
        // The order matters: the QPointer turns null when the shell is destroyed, so the two calls
        // after it run only on a live shell.
        return screen && !screen->isDisposed() && screen->hasRoomStateRecorder();
    });
    _actions = std::make_unique<RoomStateActions>(&screen.widget(), screen.pageService(), recorder, *_people,
                                                  screen.bottomBars());
    _actions->setKeepAlive(_people);
    _patients = std::make_unique<PatientsFromPages>(*_actions);

    _band = new RoomBand(*_actions, _ticker, false);
    screen.frame()->roomBandSlot()->mount(_band);
    // The picker replaces the view while a room is picked; until the view area
    // hosts it, it takes the empty view slot.
    _picker = new RoomPicker(*_actions);
    _picker->hide();
    // A slot that already holds something is left alone, and hostPicker() later supplies a picker
    // with a proper parent.
    if (screen.frame()->viewSlot()->isEmpty()) screen.frame()->viewSlot()->mount(_picker);

    MainScreenState& state = screen.state();
    connect(&state, &MainScreenState::deviceOptionsChanged, this, &MainRooms::_applyDeviceOptions);
    connect(&state, &MainScreenState::accountSettingsLoaded, this, &MainRooms::_applyAccountSettings);
    connect(_actions.get(), &RoomStateActions::pickChanged, this, &MainRooms::_followPick);
    // The signals report only later changes, so the values already in the state are applied by
    // hand here.
    _applyDeviceOptions();
    _applyAccountSettings();
}

// Ending the life makes every watch taken from it report dead, which stops a suspended
// followPagedTarget() from using members of a destroyed object.
MainRooms::~MainRooms() { _life.end(); }

RoomBand* MainRooms::band() const { return _band; }

RoomPicker* MainRooms::picker() const { return _picker; }

// The old picker goes through deleteLater(), so it survives until control returns to the event
// loop. The new one missed earlier pickChanged signals, so _followPick() gives it the right
// visibility at once.
RoomPicker* MainRooms::hostPicker(QWidget* parent) {
    auto* picker = new RoomPicker(*_actions, parent);
    if (_picker && _picker != picker) _picker->deleteLater();
    _picker = picker;
    _followPick();
    return picker;
}

void MainRooms::_applyDeviceOptions() {
    const models::DeviceOptions& options = _screen.state().options();
    _actions->setCardOptions(options.roomCardShowLastSignal, options.roomCardTimerFill);
    // The classic view without room cards shows no picker: a pick left open closes.
    if (!options.roomCardsOnMain && _screen.state().mainView() == models::MainView::classic && _actions->pickedRoom())
        _actions->cancelRoomPick();
}

void MainRooms::_applyAccountSettings() {
    const MainAccountSettings& settings = _screen.state().accountSettings();
    _actions->setRoomTimers(settings.roomTimers);
    _patients->setPagesPlacePatients(settings.pagesPlacePatients);
}

void MainRooms::_followPick() {
    if (_picker) _picker->setVisible(_actions->pickedRoom().has_value());
}

void MainRooms::_refreshPickupMeanings() {
    _mainLayout = _mainLayoutOf ? _mainLayoutOf() : std::nullopt;
    // The pointer refers into the _mainLayout member, not a local, so it stays valid after this
    // returns. Null stands for no layout, also when no source was set.
    _patients->setMainLayout(_mainLayout ? &*_mainLayout : nullptr);
}

QCoro::Task<void> MainRooms::peopleFromSentSignal(QString message, QStringList values) {
    _refreshPickupMeanings();
    QCoro::Task<void> acting = _patients->peopleFromSentSignal(message, values);
    co_await std::move(acting);
}

QCoro::Task<void> MainRooms::pickUpFromPage(models::NotifySignalBroadcasted page) {
    _refreshPickupMeanings();
    QCoro::Task<void> taking = _patients->pickUpFromPage(page);
    co_await std::move(taking);
}

// Gives the name of the staff member it moved, or nothing when there was no move to make. With a
// page targeting staff "A" and room 3, the key is "s:A"; if A is already present in room 3 it
// stops, while A in room 2, gone or unknown goes on to the move.
QCoro::Task<std::optional<QString>> MainRooms::followPagedTarget(models::NotifySignalBroadcasted page) {
    const platform::LifeWatch life = _life.watch();
    const std::shared_ptr<void> keep = _actions->keepAlive();
    co_await pickUpFromPage(page);
    // The life check must come first, as the other two conditions read members.
    if (!life.alive() || !_actions->mounted() || !_screen.hasRoomStateRecorder()) co_return std::nullopt;
    const std::optional<models::PagedStaffAndRoom> target = _patients->pagedTarget(page);
    if (!target) co_return std::nullopt;
    const QString key = QStringLiteral("s:") + target->staff;
    const models::PresenceMap& people = _actions->recorder().presence();
    std::optional<models::Presence> presence;
    // Copied out of the map, so the move below works on its own value.
    if (const auto found = people.constFind(key); found != people.cend()) presence = *found;
    if (presence && !presence->gone() && presence->room() == target->room) co_return std::nullopt;
    if (!presence) {
        const models::Timestamp now = _actions->netNow();
        // Someone not yet on the floor gets a fresh staff presence, with both times set to the
        // same network time.
        presence = models::Presence(
            {.kind = models::PresenceKind::staff, .name = target->staff, .since = now, .movedAt = now});
    }
    const services::FloorPeopleContext context = _actions->peopleContext();
    QCoro::Task<bool> moving = _actions->floorPeople().move(context, *presence, target->room);
    co_await _actions->afterPeople(std::move(moving));
    // From here only the local target is read.
    if (!life.alive()) co_return std::nullopt;
    co_return target->staff;
}

bool MainRooms::hasPagedTarget(const models::NotifySignalBroadcasted& page) const {
    return _screen.hasRoomStateRecorder() && _patients->pagedTarget(page).has_value();
}

}  // namespace corvane::screens
