#pragma once

// What the main screen does with room states, timers and the people in rooms:
// every change is applied here at once and then told to the other computers;
// when the telling fails a red note says so and the local change stays. The
// band, the picker, the plan and list hosts and the patients-from-pages logic
// all go through it, so they share one picked room and one set of red notes.

#include "models/floor/floor_plan.h"
#include "models/layout/packs.h"
#include "models/people/presence.h"
#include "models/rooms/room_state.h"
#include "platform/life_token.h"
#include "services/people/floor_people_context.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {
class FloorPeople;
class RoomStateRecorder;
class SignalRPageService;
}  // namespace corvane::services
namespace corvane::ui {
class BottomBars;
}

namespace corvane::screens {

// The timer lengths offered when the device sets none.
QList<int> defaultRoomTimers();

// Whole minutes since the person moved: "now", "12m", "1h 5m".
QString waitedWords(const models::Presence& person, models::Timestamp now);

class RoomStateActions final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<models::Timestamp()>;

    inline static const QString kNotToldState =
        QStringLiteral("Saved here, but other screens were not told. They will catch up on the next change to %1.");
    inline static const QString kNotToldTimer =
        QStringLiteral("Saved here, but other screens were not told about the timer.");
    inline static const QString kNotToldPeople =
        QStringLiteral("Saved here, but other screens were not told where that person is.");
    // A change this computer could not store is not sent either.
    inline static const QString kNotStored = QStringLiteral("Not saved on this computer, so nothing was sent.");

    // `host` is the screen: dialogs open over it, the theme pack is read from it,
    // and work resuming after a wait stops once it is gone. `deviceNow` is the
    // device clock (the wall clock when empty).
    RoomStateActions(QWidget* host, services::SignalRPageService& pages, services::RoomStateRecorder& recorder,
                     services::FloorPeople& people, ui::BottomBars& bars, Clock deviceNow = {},
                     QObject* parent = nullptr);
    ~RoomStateActions() override;

    services::RoomStateRecorder& recorder() const { return _recorder; }
    services::FloorPeople& floorPeople() const { return _people; }
    ui::BottomBars& bars() const { return _bars; }
    QWidget* host() const { return _host; }
    bool mounted() const { return !_host.isNull(); }
    models::Timestamp deviceNow() const;
    // The network-corrected time, for presence times.
    models::Timestamp netNow() const;
    std::optional<models::ThemePack> pack() const;
    void setPack(std::optional<models::ThemePack> pack);
    QString personNoun() const;

    // What the main screen's state tells this object.
    void setFloorPlan(const models::FloorPlan& plan);
    const models::FloorPlan& floorPlan() const { return _floorPlan; }
    void setRoomTimers(const QList<int>& seconds);
    const QList<int>& roomTimers() const { return _roomTimers; }
    void setCardOptions(bool showLastSignal, bool timerFill);
    bool cardShowLastSignal() const { return _cardShowLastSignal; }
    bool cardTimerFill() const { return _cardTimerFill; }

    // The picked room and the person chosen in it.
    const std::optional<QString>& pickedRoom() const { return _pickedRoom; }
    const std::optional<QString>& pickedPresenceId() const { return _pickedPresenceId; }
    void pickRoom(const QString& room);
    // Chooses the person, or unchooses them when already chosen.
    void togglePerson(const QString& key);
    void cancelRoomPick();

    // Room states and timers.
    QCoro::Task<void> setRoomState(QString name, models::RoomStateButton state);
    // setRoomState for hooks that may outlive these actions: called after they went, it
    // does nothing.
    std::function<QCoro::Task<void>(QString, models::RoomStateButton)> roomStateSetter();
    QCoro::Task<void> setRoomTimer(QString room, std::optional<std::chrono::seconds> length);
    QCoro::Task<void> customRoomTimer(QString room);
    std::optional<std::chrono::seconds> roomTimerOf(const QString& room) const;

    // People actions of the picker.
    QString waitedWordsFor(const models::Presence& person) const;
    QCoro::Task<void> labelPatient(models::Presence person);
    QCoro::Task<void> removeFromRoom(QList<models::Presence> people);
    QCoro::Task<void> moveFromCard(models::Presence person, QString room);
    QCoro::Task<void> setPatientStateFromCard(models::Presence person, models::RoomStateButton state);
    QCoro::Task<void> addPatientTo(QString room);

    // Shared operations.
    services::FloorPeopleContext peopleContext();
    QList<models::RoomStateButton> patientButtons() const;
    models::FloorPlan bookkeepingPlan() const;
    QList<models::RoomStateButton> roomStateButtonsFor(const QString& name) const;
    // Waits for a people operation; a refusal (or a failure) gets its red note.
    QCoro::Task<void> afterPeople(QCoro::Task<bool> work);
    enum class PeopleResult { told, notTold, notStored };
    // The operation's outcome: a change the store refused was neither kept nor sent.
    static QCoro::Task<PeopleResult> attemptPeople(QCoro::Task<bool> work);
    // The red note of an outcome, if it needs one (only while mounted).
    void notePeopleResult(PeopleResult result);
    // The people a card and the picker show for a room: patients by number, then
    // known staff by name, none of them gone.
    QList<models::Presence> peopleIn(const QString& room) const;

    // Held by every piece of people work while it runs, so the floor people it
    // awaits outlive this object if the screen goes first.
    void setKeepAlive(std::shared_ptr<void> keep) { _keepAlive = std::move(keep); }
    const std::shared_ptr<void>& keepAlive() const { return _keepAlive; }

    // Told of every patient added to the waiting area from this device.
    std::function<void(const models::Presence&, const QString& room)> onAddedHere;
    // The rename dialog; replaceable so tests answer it.
    std::function<QCoro::Task<std::optional<QString>>(QWidget*, QString title, QString current)> askLabel;
    std::function<QCoro::Task<std::optional<std::chrono::seconds>>(QWidget*, QString title)> askLength;

signals:
    void pickChanged();
    void optionsChanged();

private:
    void _setPick(std::optional<QString> room, std::optional<QString> presenceId);

    QPointer<QWidget> _host;
    services::SignalRPageService& _pages;
    services::RoomStateRecorder& _recorder;
    services::FloorPeople& _people;
    ui::BottomBars& _bars;
    Clock _deviceNow;
    std::optional<std::optional<models::ThemePack>> _packOverride;
    std::shared_ptr<void> _keepAlive;

    models::FloorPlan _floorPlan;
    QList<int> _roomTimers = defaultRoomTimers();
    bool _cardShowLastSignal = false;
    bool _cardTimerFill = false;
    std::optional<QString> _pickedRoom;
    std::optional<QString> _pickedPresenceId;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
