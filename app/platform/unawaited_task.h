#pragma once

#include <QCoroTask>
#include <QString>

namespace corvane::platform {

// Starts work nobody waits for. A failure is written to the debug log
// ("corvane.task") with `what` and goes no further: nothing is left to receive it.
void startUnawaited(QCoro::Task<void> task, QString what);

}  // namespace corvane::platform
