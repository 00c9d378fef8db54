#pragma once

#include "screens/stand_ins/stand_in_screen.h"

namespace corvane::services {
class SignalRPageService;
class HeartbeatService;
}  // namespace corvane::services

namespace corvane::screens {

// The account screen, given the page service and the heartbeat service.
class AccountScreen final : public StandInScreen {
    Q_OBJECT

public:
    AccountScreen(services::SignalRPageService& pageService, services::HeartbeatService& heartbeat,
                  QWidget* parent = nullptr);

    services::SignalRPageService& pageService() const { return _pageService; }
    services::HeartbeatService& heartbeat() const { return _heartbeat; }

private:
    services::SignalRPageService& _pageService;
    services::HeartbeatService& _heartbeat;
};

}  // namespace corvane::screens
