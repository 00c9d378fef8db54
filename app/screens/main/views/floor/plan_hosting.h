#pragma once

// The main screen's hosting of the floor plan and the room list: what each view
// is handed, and what each of their callbacks does. The floor plan and the staff
// register are kept here, loaded and saved through the page service's checked
// readers (nothing is written from a read that failed), changes are told to the
// other computers, a staff member moved into a room is offered the "Tell" bar,
// and a page composed on a view is sent as board picks.

#include "models/board/board.h"
#include "models/board/board_selection.h"
#include "models/core/role.h"
#include "models/floor/floor_plan.h"
#include "models/people/staff_day.h"
#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "services/boards/board_ops.h"
#include "services/floor/floor_plan_saver.h"
#include "services/page/user_actions.h"
#include "services/people/floor_people.h"
#include "widgets/floor/floor_host_inputs.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/photo/photo_plan_flow.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {
class SignalRPageService;
}
namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::ui {
class SnackBarMessenger;
}
namespace corvane::widgets {
class FloorPlanView;
class RoomListView;
}  // namespace corvane::widgets

namespace corvane::screens {

// What the room-state recorder knows now.
struct FloorSnapshot {
    QStringList rooms;
    QStringList staffNames;
    QMap<QString, models::RoomStateEntry> roomStates;
    models::PresenceMap presence;
};

// The account's plan and register.
struct FloorAccount {
    std::function<QCoro::Task<std::optional<models::FloorPlan>>()> floorPlanChecked;
    std::function<QCoro::Task<bool>(services::ActionPass, models::FloorPlan)> saveFloorPlan;
    std::function<QCoro::Task<std::optional<models::StaffDays>>()> staffDaysChecked;
    std::function<QCoro::Task<bool>(services::ActionPass, models::StaffDays)> saveStaffDays;
    std::function<QCoro::Task<bool>(QStringList values, QString message)> broadcast;
    // Counts a user's action from its click: a closing session lets it finish or names it.
    // None once the page service went: nothing can be written then.
    std::function<std::optional<services::UserAction>(QString what)> track;

    static FloorAccount of(services::SignalRPageService& pageService);
};

struct PlanHostingDeps {
    FloorAccount account;
    services::FloorPeople* people = nullptr;
    std::function<services::FloorPeopleContext()> peopleContext;
    // Reports a people change's outcome (a red note when telling failed).
    std::function<void(bool ok)> afterPeople;
    // Or waits for the change itself and reports it; wins over afterPeople.
    std::function<QCoro::Task<void>(QCoro::Task<bool> work)> afterPeopleWork;
    std::function<FloorSnapshot()> floor;
    std::function<QList<models::RoomStateButton>(const QString& name)> stateButtonsFor;
    std::function<QList<models::RoomStateButton>()> patientButtons;
    std::function<QCoro::Task<void>(QString room, models::RoomStateButton state)> setRoomState;
    // The plan the list keeps its books by.
    std::function<models::FloorPlan()> bookkeepingPlan;
    // The current board, and the send of picks with their composed text.
    std::function<models::Board()> board;
    std::function<QCoro::Task<void>(models::Selections picks, QString composeText)> sendPicks;
    // The page in the banner, if any.
    std::function<std::optional<models::NotifySignalBroadcasted>()> incoming;
    // The quick-reply labels while the quick-reply mode is on, else empty.
    std::function<QStringList()> quickReplyLabels;
    std::function<QCoro::Task<void>(QString label)> sendQuickReply;
    // The board's reads and writes, for the action whose pass it is given (the Where
    // buttons a plan from a photo names); unset: none.
    std::function<services::BoardOps(services::ActionPass pass)> boardOps;
    // The assistant's reading of a photographed plan; unset: no plan from a photo.
    std::function<QCoro::Task<widgets::floor::PhotoDraftAnswer>(QByteArray png, QStringList roomNames)> photoDraft;
    // Makes the views' emergency button (once per view); `setEmergencyHidden` takes it off.
    std::function<QWidget*()> emergencyButton;
    std::function<bool(models::Capability)> roleCan;
    ui::SnackBarMessenger* messenger = nullptr;
    // The device clock.
    std::function<models::Timestamp()> now;
    // Where the plan's side pane keeps its width; none: the default width, not kept.
    platform::PreferenceStore* prefs = nullptr;
};

class PlanHosting final : public QObject {
    Q_OBJECT

public:
    // How long the "Tell" bar stays.
    static constexpr std::chrono::milliseconds kTellDuration{6000};
    static const QColor& redNoteColour();

    explicit PlanHosting(PlanHostingDeps deps, QObject* parent = nullptr);
    ~PlanHosting() override;

    const models::FloorPlan& floorPlan() const { return _floorPlan; }
    // The context of each people change, built when the change is made.
    void setPeopleContext(std::function<services::FloorPeopleContext()> context) {
        _deps.peopleContext = std::move(context);
    }
    const models::StaffDays& staffDays() const { return _staffDays; }

    // The inputs handed to each view.
    widgets::FloorViewInputs planInputs();
    widgets::FloorViewInputs listInputs();
    // The views, built once and refreshed on every change of the recorder, the account or the register.
    QWidget* buildFloorPlanMain(QWidget* previous);
    QWidget* buildRoomListMain(QWidget* previous);
    void refreshViews();
    // This device's "hide the emergency button": the views' toolbars follow at once.
    void setEmergencyHidden(bool hidden);

    QCoro::Task<void> loadFloorPlan();
    QCoro::Task<void> savePlanFromMain(models::FloorPlan plan);
    // The Where buttons a plan from a photo names, then the plan, as one action.
    QCoro::Task<widgets::FloorPhotoWrite> planFromPhoto(QStringList rooms, bool replace, models::FloorPlan plan);
    QCoro::Task<void> loadStaffDays();
    // Reads the register, changes and writes it; the write goes on when this object
    // goes meanwhile. True when the account took the change; without a pass (no page
    // service left to count it) nothing is written.
    QCoro::Task<bool> changeStaffDay(std::optional<services::ActionPass> pass,
                                     std::function<models::StaffDays(const models::StaffDays&)> change,
                                     std::optional<QString> arrived = std::nullopt);
    QCoro::Task<void> staffDayAction(QString name, widgets::StaffDayAction action, bool announce = true);
    QCoro::Task<void> staffAway(QString name, QDate lastDay, QString reason);
    // Someone who answered that they are going: marked in, unannounced, when the
    // register is on and they are not in now.
    QCoro::Task<void> markInIfAbsent(QString name);
    void offerTell(const QString& name, const QString& room);
    widgets::FloorComposeOptions callOptionsFor(const QString& room);
    QCoro::Task<void> sendFromPlan(QString room, QString what, QString who);

    // Two plans that show the same.
    static bool samePlan(const models::FloorPlan& a, const models::FloorPlan& b);

signals:
    // The plan or the register changed here.
    void floorChanged();

private:
    // Makes a change of the people through the rooms part, then reports its outcome.
    QCoro::Task<void> _changePeople(widgets::FloorPeopleChange change);
    // Waits for a people change and reports its outcome.
    QCoro::Task<void> _afterPeople(QCoro::Task<bool> work);
    // A staff member moved into a room: the "Tell" bar, and marked in when the register has them out.
    QCoro::Task<void> _afterMove(models::Presence person, std::optional<QString> room);
    // A new day of the numbers: the register starts its new day too.
    QCoro::Task<void> _newDayOfRegister();
    QCoro::Task<void> _markDay(QString name, QString mark);
    QCoro::Task<void> _leaveRoom(QString name);
    void _redNote(const QString& text);
    std::optional<services::UserAction> _track(const QString& what) const;
    QWidget* _keptEmergencyButton(QPointer<QWidget>& kept);
    // What both views are handed alike, the plan they show aside.
    widgets::FloorHost _host(models::FloorPlan plan);
    // What the main screen hands both views besides: the page in the banner, a page
    // composed on a view, the quick replies and the staff register.
    void _addMainInputs(widgets::FloorViewInputs& in);
    models::Timestamp _now() const;

    PlanHostingDeps _deps;
    models::FloorPlan _floorPlan;
    models::StaffDays _staffDays;
    // Plan writes one at a time, newest waiting next: an older plan never lands last.
    // Shared with the actions that write through it: they end when this hosting goes first.
    std::shared_ptr<services::FloorPlanSaver> _planSaver;
    QPointer<widgets::FloorPlanView> _planView;
    QPointer<widgets::RoomListView> _listView;
    QPointer<QWidget> _planEmergency;
    QPointer<QWidget> _listEmergency;
    bool _emergencyHidden = false;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
