#pragma once

// What a host hands the floor plan and the room list: the office's data and
// the callbacks through which every change made on a view comes back. The views
// keep no office data and store or send nothing themselves.

#include "models/core/timestamp.h"
#include "models/floor/floor_plan.h"
#include "models/people/presence.h"
#include "models/people/presence_map.h"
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

#include <functional>
#include <optional>

class QWidget;

namespace corvane::widgets {

// A Who value offered when composing from a view, with its state label.
struct FloorComposeWho {
    QString who;
    std::optional<QString> stateLabel;
    friend bool operator==(const FloorComposeWho&, const FloorComposeWho&) = default;
};

struct FloorComposeOptions {
    QStringList whats;
    QList<FloorComposeWho> whos;
};

// An empty function is "none": the view offers no such action.
struct FloorViewInputs {
    models::FloorPlan plan;
    QStringList rooms;
    QStringList staffNames;
    QMap<QString, models::RoomStateEntry> roomStates;
    std::function<QList<models::RoomStateButton>(const QString& room)> stateButtonsFor;
    models::PresenceMap people;
    std::function<QCoro::Task<void>(models::FloorPlan plan)> onSavePlan;  // plan only
    std::function<QCoro::Task<void>(models::Presence person, std::optional<QString> room)> onMovePerson;
    std::function<QCoro::Task<void>(models::Presence person)> onCheckout;
    std::function<QCoro::Task<void>(models::Presence person, QString text)> onLabelPerson;
    std::function<QCoro::Task<void>()> onNextNumber;
    std::function<QCoro::Task<void>()> onNewDay;
    QList<models::RoomStateButton> patientButtons;
    std::function<QCoro::Task<void>(models::Presence person, models::RoomStateButton state)> onSetPersonState;
    std::function<QCoro::Task<void>(QString room, models::RoomStateButton state)> onSetRoomState;
    std::function<QCoro::Task<void>(QStringList rooms, bool replace)> onApplyPhotoRooms;  // plan only
    std::optional<QString> incomingRoom;
    QSet<QString> incomingStaff;
    std::function<FloorComposeOptions(const QString& room)> composeOptionsFor;
    // A page for a room, with a Who value and a What value (either may be empty).
    std::function<QCoro::Task<void>(QString room, QString who, QString what)> onCompose;
    std::function<QWidget*()> emergencyButton;
    QStringList quickReplyLabels;
    std::function<QCoro::Task<void>(QString label)> onQuickReply;
    std::optional<models::StaffDays> staffDays;  // none while the register is off
    std::function<QCoro::Task<void>(QString name, StaffDayAction action, bool announce)> onStaffDay;
    std::function<QCoro::Task<void>(QString name, QDate lastDay, QString reason)> onStaffAway;
    bool canDesign = false;  // plan only
};

}  // namespace corvane::widgets
