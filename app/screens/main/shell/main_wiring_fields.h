#pragma once

#include "screens/main/shell/main_timer.h"
#include "services/page/page_connection_state.h"

namespace corvane::screens {

// What the screen knows of its link and its start-up: the connection as the page
// service last reported it, the reconnect health, and the warm-up.
struct MainWiringFields {
    services::PageConnectionState _connectionState = services::PageConnectionState::connected;
    int _reconnectLevel = 0;
    bool _longOutage = false;
    // The 5 s warm-up, later the 600 ms cool-down.
    MainTimer _warmUpTimer;
    bool _warmingUp = false;
};

}  // namespace corvane::screens
