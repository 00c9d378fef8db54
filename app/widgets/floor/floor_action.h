#pragma once

// How the floor plan and the room list start a host's action.

#include "platform/unawaited_task.h"

#include <QCoroTask>

namespace corvane::widgets {

// Leaves a host's action running; its outcome shows in the host's next data, a
// failure in the debug log.
inline void launchFloorAction(QCoro::Task<void> task) {
    platform::startUnawaited(std::move(task), QStringLiteral("Floor view action"));
}

}  // namespace corvane::widgets
