#pragma once

#include <QCoroTask>

namespace corvane::services {

class WindowService;

// The start-up restore: prepares the window with the stored normal bounds (or
// 1280 x 800 centred on a first run), makes the bounds listener and allows
// closing. Completes before the final bounds are applied: fitting them to the
// displays, showing and focusing run on once the window is ready. Never fails;
// failures are logged.
QCoro::Task<void> initAndRestoreWindow(WindowService& service);

}  // namespace corvane::services
