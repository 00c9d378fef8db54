#include "screens/stand_ins/account_screen.h"

namespace corvane::screens {

AccountScreen::AccountScreen(services::SignalRPageService& pageService, services::HeartbeatService& heartbeat,
                             QWidget* parent)
    : StandInScreen(QStringLiteral("accountScreen"), QStringLiteral("Account"), parent),
      _pageService(pageService),
      _heartbeat(heartbeat) {}

}  // namespace corvane::screens
