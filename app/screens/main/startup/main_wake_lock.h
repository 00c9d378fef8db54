#pragma once

#include <QCoroTask>
#include <QPointer>

namespace corvane::screens {

class MainShell;

// Switches the display wake lock to the device option (always on with the touch
// look). A failure is one debug line; nothing else happens.
QCoro::Task<void> applyWakeLock(QPointer<MainShell> screen);

}  // namespace corvane::screens
