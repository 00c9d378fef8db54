#pragma once

// The rooms surface's writes to the account, as work that holds only the session's
// page service: a room operation the user started goes on when the screen goes
// meanwhile (Back, a quit), and is counted from its click among the session's
// commands in flight, so a closing session lets it finish or names it.

#include "models/floor/floor_plan.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item_set.h"
#include "models/people/presence.h"
#include "models/rooms/room_state.h"
#include "services/page/user_actions.h"
#include "services/people/floor_people.h"
#include "services/stores/room_state_store.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::services {
class SignalRPageService;
}

namespace corvane::screens {

// Counts a user's action from its click; none once the page service went, when nothing
// can be written.
std::optional<services::UserAction> trackRoomsAction(const QPointer<services::SignalRPageService>& page,
                                                     const QString& what);
// The main layout as the account holds it now; none when unanswered or the service went.
QCoro::Task<std::optional<models::Layout>> freshMainLayout(QPointer<services::SignalRPageService> page);
// Replaces the layout's columns and announces the change; whether it was written.
QCoro::Task<bool> writeLayoutSets(QPointer<services::SignalRPageService> page, services::ActionPass pass,
                                  QString layoutId, QList<models::LayoutItemSet> sets);
QCoro::Task<bool> saveRoomsFloorPlan(QPointer<services::SignalRPageService> page, services::ActionPass pass,
                                     models::FloorPlan plan);

// What a rename carries to the room's new name, taken while the screen lives, so the
// others learn it when the screen went meanwhile.
struct RoomCarry {
    std::optional<models::RoomStateEntry> state;
    // The states offered under the new name.
    QList<models::RoomStateButton> buttons;
    // Everybody in the room.
    QList<models::Presence> people;
    std::optional<QString> channel;
    services::FloorPeopleContext context;
    std::shared_ptr<services::FloorPeople> floor;
};
// Stores the room's state under its new name and tells the others it and everybody in
// the room, each move announced like any move; whether all of it was told.
QCoro::Task<bool> carryRoom(QPointer<services::SignalRPageService> page, services::RoomStateStore store,
                            QString newName, RoomCarry carry);

}  // namespace corvane::screens
