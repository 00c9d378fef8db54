#include "screens/stand_ins/network_health_screen.h"

namespace corvane::screens {

NetworkHealthScreen::NetworkHealthScreen(services::SignalRPageService& pageService,
                                         services::PageConnectionState stateAtOpening, services::LanTransport* lan,
                                         QWidget* parent)
    : StandInScreen(QStringLiteral("networkHealthScreen"), QStringLiteral("Network Health"), parent),
      _pageService(pageService),
      _stateAtOpening(stateAtOpening),
      _lan(lan) {}

}  // namespace corvane::screens
