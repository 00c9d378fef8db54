#pragma once

#include "screens/stand_ins/stand_in_screen.h"
#include "services/page/page_connection_state.h"

namespace corvane::services {
class SignalRPageService;
class LanTransport;
}  // namespace corvane::services

namespace corvane::screens {

// The network health screen, given the page service, the connection state at
// opening and the local-network transport (null when there is none).
class NetworkHealthScreen final : public StandInScreen {
    Q_OBJECT

public:
    NetworkHealthScreen(services::SignalRPageService& pageService, services::PageConnectionState stateAtOpening,
                        services::LanTransport* lan, QWidget* parent = nullptr);

    services::SignalRPageService& pageService() const { return _pageService; }
    services::PageConnectionState stateAtOpening() const { return _stateAtOpening; }
    services::LanTransport* lan() const { return _lan; }

private:
    services::SignalRPageService& _pageService;
    services::PageConnectionState _stateAtOpening;
    services::LanTransport* _lan;
};

}  // namespace corvane::screens
