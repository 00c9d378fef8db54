#pragma once

// The rooms surface's writes to the account, as work that holds only the session's
// page service: a room operation the user started goes on when the screen goes
// meanwhile (Back, a quit), and is counted from its click among the session's
// commands in flight, so a closing session lets it finish or names it.

#include "models/floor/floor_plan.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item_set.h"
#include "services/page/commands_in_flight.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace corvane::services {
class SignalRPageService;
}

namespace corvane::screens {

services::CommandsInFlight::Ticket trackRoomsAction(const QPointer<services::SignalRPageService>& page,
                                                    const QString& what);
// The main layout as the account holds it now; none when unanswered or the service went.
QCoro::Task<std::optional<models::Layout>> freshMainLayout(QPointer<services::SignalRPageService> page);
// Replaces the layout's columns and announces the change; whether it was written.
QCoro::Task<bool> writeLayoutSets(QPointer<services::SignalRPageService> page, QString layoutId,
                                  QList<models::LayoutItemSet> sets);
QCoro::Task<bool> saveRoomsFloorPlan(QPointer<services::SignalRPageService> page, models::FloorPlan plan);

}  // namespace corvane::screens
