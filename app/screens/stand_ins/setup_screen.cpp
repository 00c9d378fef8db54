#include "screens/stand_ins/setup_screen.h"

namespace corvane::screens {

SetupScreen::SetupScreen(services::SignalRPageService& pageService, QWidget* parent)
    : StandInScreen(QStringLiteral("setupScreen"), QStringLiteral("Setup"), parent), _pageService(pageService) {}

}  // namespace corvane::screens
