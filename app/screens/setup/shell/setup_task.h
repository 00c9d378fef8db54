#pragma once

#include "platform/unawaited_task.h"

namespace corvane::screens::setup {

// Starts work the screen does not wait for (platform's startUnawaited): a failure
// is written to the debug log with `what` and goes no further.
inline void startSetupTask(QCoro::Task<void> task, QString what) {
    platform::startUnawaited(std::move(task), std::move(what));
}

}  // namespace corvane::screens::setup
