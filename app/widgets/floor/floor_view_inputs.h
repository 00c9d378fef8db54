#pragma once

// What the main screen hands the floor plan and the room list: the data they
// show and a callback for every change. The views never change the data
// themselves. The status-list loader, the staff status-word pair and the room
// rename and create callbacks stay unset here.

#include "models/floor/floor_plan.h"
#include "models/people/presence.h"
#include "models/people/staff_day.h"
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
    QStringList rooms;
    QStringList staffNames;
    QMap<QString, models::RoomStateEntry> roomStates;
    std::function<QList<models::RoomStateButton>(const QString& name)> stateButtonsFor;
    QMap<QString, models::Presence> people;
    Pending<models::FloorPlan> onSavePlan;  // the plan only
    Pending<models::Presence, std::optional<QString>> onMovePerson;
    Pending<models::Presence> onCheckout;
    Pending<models::Presence, QString> onLabelPerson;
    Pending<> onNextNumber;
    Pending<> onNewDay;  // may be unset
    QList<models::RoomStateButton> patientButtons;
    Pending<models::Presence, models::RoomStateButton> onSetPersonState;
    Pending<QString, models::RoomStateButton> onSetRoomState;
    std::function<QCoro::Task<void>(QStringList rooms, bool replace)> onApplyPhotoRooms;  // the plan only; may be unset
    std::optional<QString> incomingRoom;
    QSet<QString> incomingStaff;
    std::function<FloorComposeOptions(const QString& room)> composeOptionsFor;
    Pending<QString, QString, QString> onCompose;  // (room, who, what)
    QWidget* emergencyButton = nullptr;
    QStringList quickReplyLabels;
    Pending<QString> onQuickReply;
    std::optional<models::StaffDays> staffDays;  // none when the register is off
    std::function<QCoro::Task<void>(QString name, StaffDayAction action, bool announce)> onStaffDay;
    std::function<QCoro::Task<void>(QString name, QDate until, QString reason)> onStaffAway;
    bool canDesign = false;  // the plan only
};

}  // namespace corvane::widgets
