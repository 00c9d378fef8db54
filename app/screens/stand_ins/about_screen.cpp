/*
 * Supplies the object name and heading for a page drawn entirely by StandInScreen.
 */
#include "screens/stand_ins/about_screen.h"

namespace corvane::screens {

AboutScreen::AboutScreen(QWidget* parent)
    : StandInScreen(QStringLiteral("aboutScreen"), QStringLiteral("About"), parent) {}

}  // namespace corvane::screens
