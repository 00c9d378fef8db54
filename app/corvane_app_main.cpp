// The application library's entry, called by the runner once its window woke.

#include "screens/app_entry.h"

#include <corvane/engine_host.h>

extern "C" Q_DECL_EXPORT int corvane_app_main(corvane::engine::EngineHost* host) {
    if (!host || !host->rootContainer()) return 1;
    // Runs the start-up on the event loop; the root is shown when it is done.
    corvane::screens::startApplication(*host);
    return 0;
}
