#pragma once

#include <QCoroTask>
#include <QString>

namespace corvane::screens::setup {

// Starts work the screen does not wait for; a failure is written to the debug
// log with `what` and goes no further.
void startSetupTask(QCoro::Task<void> task, QString what);

}  // namespace corvane::screens::setup
