#pragma once

// The website pages opened in the browser, on the host of the theme pack's
// family, and the two demonstration switches read from the environment.

#include "models/layout/packs.h"

#include <QString>
#include <QUrl>

namespace corvane::services {

// "https://<host>/account", "/signup", "/update"; the classic packs use the main
// website, the spa packs the spa website (both fixed in the build).
QString accountWebUrlFor(models::ThemePack pack);
QString signupWebUrlFor(models::ThemePack pack);
QString updateWebUrlFor(models::ThemePack pack);
// The guide to team logins, always on the main website.
QString teamLoginsWebUrl();

// The support page's new-request form, always on the main website.
QString supportWebUrl();
// Only https addresses on the product's own website hosts (from the build) are
// opened from text the server sends; anything else could run or reveal
// something on this computer.
bool isOwnWebsiteAddress(const QUrl& url);

// True exactly when CORVANE_DEMO_TOOLS is "1". Read on every call.
bool demoToolsEnabled();
// True exactly when the demo tools are on and CORVANE_TOUCH_LOOK is "1". Read on every call.
bool touchLookRequested();

}  // namespace corvane::services
