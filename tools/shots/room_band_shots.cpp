// The room-state band and the room picker of the main screen, over a sample
// floor held in memory (no backend: nothing is sent from a shot).

#include "room_band_shots.h"

#include "models/layout/layout.h"
#include "models/rooms/room_state_defaults.h"
#include "platform/preferences/memory_preference_store.h"
#include "screens/main/rooms/room_band.h"
#include "screens/main/rooms/room_picker.h"
#include "screens/main/rooms/room_state_actions.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/page/page_service.h"
#include "services/page/session.h"
#include "services/people/floor_people.h"
#include "services/rooms/fake_room_state_source.h"
#include "services/rooms/room_state_recorder.h"
#include "shot_clock.h"
#include "ui/bottom_bars.h"
#include "widgets/rooms/second_ticker.h"

#include <QVBoxLayout>

#include <deque>
#include <memory>

namespace corvane::shots {
namespace {

using models::Presence;
using models::PresenceKind;

// Everything the band and the picker stand on; kept until the tool exits.
struct Floor {
    // Sets up a small sample practice in memory and shows the room band or the room picker on top
    // of it. floorFor fills a Floor in steps: layout and config, the recorder, back-dated room
    // states and people, then the services and finally the actions that tie them together.
    // showBand and showPicker put one widget over those actions, and the picker shot then drives
    // the actions to choose a room and perhaps a person. Members are destroyed in reverse order of
    // declaration, so the actions go before the objects they were built from, and the preferences
    // go last.
    platform::MemoryPreferenceStore prefs;
    testing::FakeRoomStateSource source;
    std::unique_ptr<services::SignalRPageService> pages;
    std::unique_ptr<services::RoomStateRecorder> recorder;
    std::unique_ptr<services::FloorPeople> people;
    std::unique_ptr<ui::BottomBars> bars;
    std::unique_ptr<screens::RoomStateActions> actions;
    std::shared_ptr<widgets::SecondTicker> ticker = std::make_shared<widgets::SecondTicker>();
    // The time the recorder reads through its clock callback. floorFor moves it back to give a
    // state an age, then returns it to the shot time.
    models::Timestamp wall = shotNow();
};

models::LayoutItem item(const char* value) {
    return models::LayoutItem(QString::fromUtf8(value), 0, QStringLiteral("none"), QString());
}

// X-ray and the Lab room get no state and no person in floorFor, which is what the empty-room
// picker shot depends on. The name "Lab" appears under both "What" and "Where".
models::Layout board() {
    const auto set = [](const char* title, QList<models::LayoutItem> items) {
        return models::LayoutItemSet(QString::fromUtf8(title), 1, QStringLiteral("white"), QStringLiteral("black"), {},
                                     std::move(items));
    };
    return models::Layout({}, {}, QStringLiteral("Main"), false, false,
                          {set("Who", {item("Dr Lee"), item("Anna")}), set("What", {item("Ready"), item("Lab")}),
                           set("Where", {item("Waiting Room"), item("Exam 1"), item("Exam 2"), item("Exam 3"),
                                         item("X-ray"), item("Lab")})});
}

// Makes a new floor on each call, so choices made in one shot do not carry over to another. The
// static deque owns the floors until exit, which keeps the returned reference valid.
Floor& floorFor(QWidget* host) {
    static std::deque<std::unique_ptr<Floor>> floors;
    auto floor = std::make_unique<Floor>();
    // Taken before the pointer is moved into the deque. Moving a unique_ptr leaves the object
    // where it is, so the reference stays good.
    Floor& f = *floor;
    floors.push_back(std::move(floor));
    // Layout and config must be in the source before the recorder starts on it.
    f.source.layout = board();
    f.source.config =
        models::RoomStateConfig(models::defaultRoomStatesFor(std::nullopt), std::nullopt, QStringLiteral("Where"));
    const models::Timestamp now = shotNow();
    Floor* held = &f;
    f.recorder = std::make_unique<services::RoomStateRecorder>(f.source, f.prefs, [held] { return held->wall; });
    // waitFor runs an event loop until the coroutine is done, so the states below are applied to a
    // recorder that has finished starting.
    QCoro::waitFor(f.recorder->start());
    // Back-dates a state by moving the recorder's clock: 25 minutes ago sets wall to 1500 seconds
    // before now, and then the state is applied. Waiting for completion matters, because the next
    // call moves the same clock again.
    const auto state = [&](const char* room, const char* id, const char* label, int minutesAgo) {
        f.wall = now.addSecs(-60 * minutesAgo);
        QCoro::waitFor(
            f.recorder->applyLocal(QString::fromUtf8(room), QString::fromUtf8(id), QString::fromUtf8(label)));
    };
    // States are keyed by plain name, and "Anna" comes from the "Who" set rather than from the
    // rooms.
    state("Waiting Room", "waiting", "Patient waiting", 12);
    state("Exam 1", "inUse", "Patient in", 25);
    state("Exam 2", "turning~t600", "Needs cleaning", 4);
    state("Exam 3", "turning~t300", "Needs cleaning", 9);
    state("Anna", "engaged", "With a patient", 3);
    // Without this the recorder's clock would stay at the last back-dated time, three minutes ago.
    f.wall = now;
    // People carry their own times in since and movedAt, so wall is not touched here. Only
    // patients get the "seated" state and its label; staff get neither.
    const auto person = [&](PresenceKind kind, int n, const char* name, const char* room, int minutesAgo) {
        const models::Timestamp at = now.addSecs(-60 * minutesAgo);
        f.recorder->applyLocalPresence(Presence(
            {.kind = kind,
             .n = n,
             .name = QString::fromUtf8(name),
             .room = QString::fromUtf8(room),
             .since = at,
             .movedAt = at,
             .state = kind == PresenceKind::patient ? std::optional<QString>(QStringLiteral("seated")) : std::nullopt,
             .stateLabel = kind == PresenceKind::patient ? QStringLiteral("Waiting") : QString()}));
    };
    // The picker shots refer to these people by key: "p2" is patient 2 in the Waiting Room and
    // "s:Dr Lee" is the staff member in Exam 1. Renumbering, renaming or moving them means
    // changing those shots too.
    person(PresenceKind::patient, 1, "", "Waiting Room", 14);
    person(PresenceKind::patient, 2, "JD", "Waiting Room", 3);
    person(PresenceKind::patient, 3, "Blue", "Exam 1", 65);
    person(PresenceKind::staff, 0, "Dr Lee", "Exam 1", 20);

    services::PageServiceEnvironment env;
    env.netTime = shotNetTime();
    f.pages = std::make_unique<services::SignalRPageService>(std::make_unique<services::DeliveryCoordinator>(),
                                                             std::make_unique<services::Session>(), f.prefs, env);
    // The callback answers false without sending anything. The people are read from the recorder's
    // own presence store, the one filled above.
    f.people = std::make_unique<services::FloorPeople>(
        [](std::optional<QString>, Presence) -> QCoro::Task<bool> { co_return false; }, f.recorder->presenceStore(),
        shotNow);
    f.bars = std::make_unique<ui::BottomBars>(nullptr);
    // Built last because it dereferences the pointers set above; all of them must be non-null
    // here.
    f.actions = std::make_unique<screens::RoomStateActions>(host, *f.pages, *f.recorder, *f.people, *f.bars, shotNow);
    return f;
}

void showBand(ShotStage& stage, bool fill, bool lastSignal, bool full) {
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(12, 12, 12, 12);
    Floor& f = floorFor(&stage);
    // The argument order is the reverse of this function's own: last signal first, then fill.
    f.actions->setCardOptions(lastSignal, fill);
    auto* band = new screens::RoomBand(*f.actions, f.ticker, full, host);
    // A full band takes all the height. Otherwise it has no stretch, and the stretch added below
    // holds it at the top.
    column->addWidget(band, full ? 1 : 0);
    if (!full) column->addStretch(1);
    stage.fill(host);
}

void showPicker(ShotStage& stage, const char* room, const char* personKey) {
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(12, 12, 12, 12);
    Floor& f = floorFor(&stage);
    auto* picker = new screens::RoomPicker(*f.actions, host);
    column->addWidget(picker, 1);
    stage.fill(host);
    // Chosen after the picker exists, through the actions it shares. The person is toggled after
    // the room, and a null key leaves just the room chosen.
    f.actions->pickRoom(QString::fromUtf8(room));
    if (personKey) f.actions->togglePerson(QString::fromUtf8(personKey));
}

}  // namespace

// Returns a new list by value, so the caller is free to move the entries out of it.
std::vector<ShotState> roomBandShots() {
    return {
        {"room-band", [](ShotStage& s) { showBand(s, false, false, false); }},
        {"room-band-fill", [](ShotStage& s) { showBand(s, true, false, false); }},
        {"room-band-full-last-signal", [](ShotStage& s) { showBand(s, false, true, true); }},
        {"room-picker", [](ShotStage& s) { showPicker(s, "Exam 1", nullptr); }},
        {"room-picker-empty-room", [](ShotStage& s) { showPicker(s, "X-ray", nullptr); }},
        {"room-picker-patient", [](ShotStage& s) { showPicker(s, "Waiting Room", "p2"); }},
        {"room-picker-staff", [](ShotStage& s) { showPicker(s, "Exam 1", "s:Dr Lee"); }},
    };
}

}  // namespace corvane::shots
