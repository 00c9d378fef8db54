#pragma once

// The rooms screen's room management: the operations the floor plan is given behind the role
// gates (a room made or renamed, a staff member's status words, the plan saved or read from a
// photo). They run one at a time, each writing from the layout the account holds when its
// turn comes, so none overwrites another. Each holds from its click what its writes need (the
// page service, the operations' chain, the plan saver, the layout and plan it starts from),
// so it goes on when the screen goes meanwhile; what only the screen shows follows while its
// LifeWatch says it lives.

#include "models/floor/floor_plan.h"
#include "models/people/status_list.h"
#include "widgets/floor/floor_view_inputs.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::screens {

class RoomsScreen;

class RoomsManagement final {
public:
    RoomsManagement() = delete;

    // The room's Where button, then, when `placed`, the room on the plan there.
    static QCoro::Task<bool> createRoom(RoomsScreen* screen, QString name, std::optional<models::FloorElement> placed);
    static QCoro::Task<void> renameRoom(RoomsScreen* screen, QString oldName, QString newName);
    static QCoro::Task<void> savePlan(RoomsScreen* screen, models::FloorPlan plan);
    static QCoro::Task<void> assignStaffList(RoomsScreen* screen, QString staffName, QString listId);
    // The Where buttons a plan from a photo names, then the plan, as one action.
    static QCoro::Task<widgets::FloorPhotoWrite> planFromPhoto(RoomsScreen* screen, QStringList rooms, bool replace,
                                                               models::FloorPlan plan);
    static QCoro::Task<QList<models::StatusList>> allStatusLists(RoomsScreen* screen);
};

}  // namespace corvane::screens
