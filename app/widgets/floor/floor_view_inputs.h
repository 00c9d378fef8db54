#pragma once

// What a host (the main screen, the rooms surface) hands the floor plan and the
// room list: the data they show and a callback for every change. The views never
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

struct FloorViewInputs {
    template <typename... Args>
    using Pending = std::function<QCoro::Task<void>(Args...)>;

    models::FloorPlan plan;
    QStringList roomNames;
    QStringList staffNames;
    QMap<QString, models::RoomStateEntry> roomStates;
    std::function<QList<models::RoomStateButton>(const QString& name)> stateButtonsFor;
    QMap<QString, models::Presence> people;
    Pending<models::FloorPlan> onSavePlan;  // the plan only
    Pending<models::Presence, std::optional<QString>> onMovePerson;
    Pending<models::Presence> onCheckout;
    Pending<models::Presence, QString> onLabel;
    Pending<> onNextNumber;
    Pending<> onNewDay;  // may be unset
    QList<models::RoomStateButton> patientButtons;
    Pending<models::Presence, models::RoomStateButton> onSetPersonState;
    std::function<QCoro::Task<QList<models::StatusList>>()> loadStatusLists;  // may be unset
    Pending<QString, QString> onAssignStaffList;                              // (staff name, list id); may be unset
    std::function<QString(const QString& staffName)> staffListOf;             // may be unset
    Pending<QString, models::RoomStateButton> onSetRoomState;
    Pending<QString, QString> onRenameRoom;                       // may be unset
    std::function<QCoro::Task<bool>(QString name)> onCreateRoom;  // may be unset
    // True when the board's Where buttons now match; the plan only; may be unset.
    std::function<QCoro::Task<bool>(QStringList rooms, bool replace)> setRoomButtons;
    std::optional<QString> incomingRoom;
    QSet<QString> incomingStaff;
    std::function<FloorComposeOptions(const QString& room)> composeOptionsFor;
    Pending<QString, QString, QString> onSendFromPlan;  // (room, who, what)
    QWidget* emergencyButton = nullptr;
    QStringList quickReplyLabels;
    Pending<QString> onQuickReply;
    std::optional<models::StaffDays> staffDays;  // none when the register is off
    std::function<QCoro::Task<void>(QString name, StaffDayAction action, bool announce)> onStaffDay;
    std::function<QCoro::Task<void>(QString name, QDate until, QString reason)> onStaffAway;
    bool canDesign = false;  // the plan only
};

}  // namespace corvane::widgets
