#include "screens/stand_ins/emergency_screen.h"

namespace corvane::screens {

EmergencyScreen::EmergencyScreen(services::SignalRPageService& pageService, QWidget* parent)
    : StandInScreen(QStringLiteral("emergencyScreen"), QStringLiteral("Emergency"), parent),
      _pageService(pageService) {}

}  // namespace corvane::screens
