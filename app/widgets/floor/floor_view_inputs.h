#pragma once

// What a host (the main screen, the rooms surface) hands the floor plan and the
// room list: the data they show and a callback for every change, in groups by
// what runs them. The views never
// change the data themselves. Both views name their fields alike. The part both
// hosts give is made in one place (`floorHostInputs`, floor_host_inputs.h); the
// optional callbacks a host does not give stay unset there (the main screen: status
// lists, room rename and create; the rooms surface: the page and register fields).

#include "models/floor/floor_plan.h"
#include "models/people/presence.h"
#include "models/people/staff_day.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state.h"
#include "widgets/staff/staff_day_buttons.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane::widgets {

// A Who offered when composing from the plan: its value and its state label.
struct FloorComposeWho {
    QString who;
    std::optional<QString> stateLabel;
};

struct FloorComposeOptions {
    QStringList what;
    QList<FloorComposeWho> who;
};

template <typename... Args>
using FloorPending = std::function<QCoro::Task<void>(Args...)>;

// What the views show. The floor plan's parts read only this; each part gets the
// actions below that it runs, never the whole set.
struct FloorViewData {
    models::FloorPlan plan;
    QStringList roomNames;
    QStringList staffNames;
    QMap<QString, models::RoomStateEntry> roomStates;
    // A lookup of the data: the states a room (or a staff member) may be set to.
    std::function<QList<models::RoomStateButton>(const QString& name)> stateButtonsFor;
    QMap<QString, models::Presence> people;
    QList<models::RoomStateButton> patientButtons;
    std::optional<QString> incomingRoom;
    // The incoming page the quick replies answer (its id): a reply is found again after a
    // rebuild only while it answers the same page.
    QString incomingPageId;
    QSet<QString> incomingStaff;
    QWidget* emergencyButton = nullptr;
    QStringList quickReplyLabels;
    std::optional<models::StaffDays> staffDays;  // none when the register is off
    bool canDesign = false;                      // the plan only
};

// What is done to a person: the person's pane, and a drop on the plan.
struct FloorPersonActions {
    FloorPending<models::Presence, std::optional<QString>> onMovePerson;
    FloorPending<models::Presence> onCheckout;
    FloorPending<models::Presence, QString> onLabel;
    FloorPending<models::Presence, models::RoomStateButton> onSetPersonState;
    std::function<QCoro::Task<QList<models::StatusList>>()> loadStatusLists;  // may be unset
    FloorPending<QString, QString> onAssignStaffList;                         // (staff name, list id); may be unset
    std::function<QString(const QString& staffName)> staffListOf;             // may be unset
    std::function<QCoro::Task<void>(QString name, StaffDayAction action, bool announce)> onStaffDay;
    std::function<QCoro::Task<void>(QString name, QDate until, QString reason)> onStaffAway;
};

// A room's (or a staff member's) state set.
struct FloorRoomStateActions {
    FloorPending<QString, models::RoomStateButton> onSetRoomState;
};

// Pages sent from the view: composed on a room, or a quick reply to the incoming page.
struct FloorPageActions {
    std::function<FloorComposeOptions(const QString& room)> composeOptionsFor;
    FloorPending<QString, QString, QString> onSendFromPlan;  // (room, who, what)
    FloorPending<QString> onQuickReply;
};

// The day's register: the toolbar's next number and new day.
struct FloorDayActions {
    FloorPending<> onNextNumber;
    FloorPending<> onNewDay;  // may be unset
};

// How the Where buttons a plan from a photo names, and that plan, were written.
struct FloorPhotoWrite {
    bool roomsChanged = false;
    bool planSaved = false;
};

// The Where buttons a plan from a photo names (exactly these with `replace`), then the plan,
// as one action of the host.
using FloorPhotoRoomsAndPlan =
    std::function<QCoro::Task<FloorPhotoWrite>(QStringList rooms, bool replace, models::FloorPlan plan)>;

// A plan read from a photo, and whether the host saved it already (with its Where buttons).
struct FloorPhotoPlan {
    models::FloorPlan plan;
    bool saved = false;
};

// The plan's design: the plan only.
struct FloorDesignActions {
    FloorPending<models::FloorPlan> onSavePlan;
    FloorPending<QString, QString> onRenameRoom;  // may be unset
    // The room's Where button, then the room on the plan where `placed` says, as one action;
    // true once the button was written. May be unset.
    std::function<QCoro::Task<bool>(QString name, models::FloorElement placed)> onCreateRoom;
    // May be unset: this user may not change the Where buttons.
    FloorPhotoRoomsAndPlan onPlanFromPhoto;
};

// All a host hands a view: the data and every action.
struct FloorViewInputs : FloorViewData,
                         FloorPersonActions,
                         FloorRoomStateActions,
                         FloorPageActions,
                         FloorDayActions,
                         FloorDesignActions {
    template <typename... Args>
    using Pending = FloorPending<Args...>;
};

}  // namespace corvane::widgets
