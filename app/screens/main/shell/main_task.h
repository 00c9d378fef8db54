#pragma once

#include <QCoroTask>
#include <QString>

namespace corvane::screens {

// Starts work the screen does not wait for. A failure is written to the debug
// log with `what` and goes no further: nothing is left to receive it.
void startUnawaited(QCoro::Task<void> task, QString what);

}  // namespace corvane::screens
