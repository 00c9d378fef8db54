/*
 * Joins the room parts of the main screen: the people store, the room actions, the patients taken
 * from pages, the band and the picker. The constructor builds them in dependency order, then
 * copies the screen's loaded options into them and follows later loads by signal. A pick made in
 * the actions flows through one handler into the screen state and the picker's visibility. Page
 * work arrives through two coroutines, which hand over the current board layout before acting.
 */
#include "screens/main/main_rooms.h"

#include "models/signals/signal_notification.h"
#include "screens/main/main_screen.h"
#include "screens/main/patients_from_pages.h"
#include "screens/main/room_band.h"
#include "screens/main/room_picker.h"
#include "screens/main/room_state_actions.h"
#include "services/page/page_service.h"
#include "services/people/floor_people.h"
#include "services/rooms/room_state_recorder.h"
#include "widgets/rooms/second_ticker.h"

namespace corvane::screens {

namespace {

// The pointer is taken by value, so it lives in the coroutine's frame and is tested when the task
// runs. With the service gone the result is false, the same as a failed send.
QCoro::Task<bool> broadcastIfAlive(QPointer<services::SignalRPageService> pages, std::optional<QString> channel,
                                   models::Presence presence) {
    if (!pages) co_return false;
    QCoro::Task<bool> sending = pages->broadcastPresence(std::move(channel), std::move(presence));
    const bool ok = co_await std::move(sending);
    co_return ok;
}

}  // namespace

MainRooms::MainRooms(MainScreen& screen)
    : QObject(&screen), _screen(screen), _ticker(std::make_shared<widgets::SecondTicker>()) {
    // People work may finish after the screen handed its services back: never
    // reach a page service that is gone.
    const QPointer<services::SignalRPageService> pages(&screen.pageService());
    // The screen creates its recorder on the first such call, so the presence store exists before
    // the people are built on it.
    services::RoomStateRecorder& recorder = screen.roomStateRecorder();
    _people = std::make_shared<services::FloorPeople>(
        [pages](std::optional<QString> channel, models::Presence presence) {
            return broadcastIfAlive(pages, std::move(channel), std::move(presence));
        },
        recorder.presenceStore(), [pages] { return pages ? pages->netNow() : models::Timestamp::now(); });
    // The store belongs to the recorder, which the screen releases on disposal.
    _people->setStoreAlive([screen = QPointer<MainScreen>(&screen)] {
        return screen && !screen->isDisposed() && screen->hasRoomStateRecorder();
    });
    _actions =
        std::make_unique<RoomStateActions>(&screen, screen.pageService(), recorder, *_people, screen.bottomBars());
    // The constructor got only a plain reference to the people; this hands over a share of their
    // ownership too.
    _actions->setKeepAlive(_people);
    _patients = std::make_unique<PatientsFromPages>(*_actions);

    _band = new RoomBand(*_actions, _ticker, false);
    screen.frame()->roomBandSlot()->mount(_band);
    // The picker replaces the view while a room is picked; until the view area
    // hosts it, it takes the empty view slot.
    _picker = new RoomPicker(*_actions);
    _picker->hide();
    if (screen.frame()->viewSlot()->isEmpty()) screen.frame()->viewSlot()->mount(_picker);

    MainScreenState& state = screen.state();
    connect(&state, &MainScreenState::deviceOptionsLoaded, this, &MainRooms::_applyDeviceOptions);
    connect(&state, &MainScreenState::accountSettingsLoaded, this, &MainRooms::_applyAccountSettings);
    connect(_actions.get(), &RoomStateActions::pickChanged, this, &MainRooms::_followPick);
    // The signals report later loads only, so whatever the state already holds is applied once by
    // hand.
    _applyDeviceOptions();
    _applyAccountSettings();
}

// Defined here because deleting the owned parts needs their complete types.
MainRooms::~MainRooms() = default;

RoomBand* MainRooms::band() const { return _band; }

RoomPicker* MainRooms::picker() const { return _picker; }

// The old picker is deleted later, from the event loop, and the new one takes over the current
// pick at once.
RoomPicker* MainRooms::hostPicker(QWidget* parent) {
    auto* picker = new RoomPicker(*_actions, parent);
    if (_picker && _picker != picker) _picker->deleteLater();
    _picker = picker;
    _followPick();
    return picker;
}

void MainRooms::_applyDeviceOptions() {
    const MainHeaderFields& header = _screen.state().header;
    _actions->setCardOptions(header._cardShowLastSignal, header._cardTimerFill);
}

void MainRooms::_applyAccountSettings() {
    const MainHeaderFields& header = _screen.state().header;
    _actions->setRoomTimers(header._roomTimers);
    _patients->setPagesPlacePatients(header._pagesPlacePatients);
}

// Both fields are written before the signal, so listeners read the new pick. A cancelled pick is
// an empty optional, which hides the picker.
void MainRooms::_followPick() {
    MainViewsFields& views = _screen.state().views;
    views._pickedRoom = _actions->pickedRoom();
    views._pickedPresenceId = _actions->pickedPresenceId();
    // The frame shows the actions (with "Cancel") while a room is picked.
    emit _screen.state().pickedRoomChanged();
    if (_picker) _picker->setVisible(_actions->pickedRoom().has_value());
}

// The layout is bound by reference because its address is passed on: a local copy would leave a
// dangling pointer. Without a layout the patients get null.
void MainRooms::_refreshPickupMeanings() {
    const auto& layout = _screen.state().board._layout;
    _patients->setMainLayout(layout ? &*layout : nullptr);
}

// The arguments are values kept in this coroutine's frame, so they outlive the inner task that is
// awaited here.
QCoro::Task<void> MainRooms::peopleFromSentSignal(QString message, QStringList values) {
    _refreshPickupMeanings();
    QCoro::Task<void> acting = _patients->_peopleFromSentSignal(message, values);
    co_await std::move(acting);
}

QCoro::Task<void> MainRooms::pickUpFromPage(models::NotifySignalBroadcasted page) {
    _refreshPickupMeanings();
    QCoro::Task<void> taking = _patients->_pickUpFromPage(page);
    co_await std::move(taking);
}

}  // namespace corvane::screens
