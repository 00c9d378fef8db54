#pragma once

#include <QCoroTask>
#include <QPointer>

namespace corvane::screens {

class MainScreen;

// Switches the display wake lock to the device option (always on with the touch
// look). A failure is one debug line; nothing else happens.
QCoro::Task<void> _applyWakelock(QPointer<MainScreen> screen);

}  // namespace corvane::screens
