/*
 * Joins the hosts fixed in the build with constant paths, checks whether a URL stays on those
 * hosts, and reads the demo switches. The account, sign-up and update pages go through websiteFor,
 * which picks the host by pack family; the other two pages name the main host directly.
 */
#include "services/app/web_addresses.h"

#include "app_build_info.h"

#include <QtGlobal>

namespace corvane::services {

namespace {

QString websiteFor(models::ThemePack pack, const char* path) {
    const char* host =
        models::themePackFamily(pack) == models::SoundPack::spa ? build::kSpaWebsiteHost : build::kWebsiteHost;
    return QStringLiteral("https://") + QString::fromUtf8(host) + QString::fromLatin1(path);
}

// Exactly "1": "true", "yes" or " 1" do not switch anything on.
bool switchedOn(const char* name) { return qEnvironmentVariableIsSet(name) && qgetenv(name) == "1"; }

}  // namespace

QString accountWebUrlFor(models::ThemePack pack) { return websiteFor(pack, "/account"); }
QString signupWebUrlFor(models::ThemePack pack) { return websiteFor(pack, "/signup"); }
QString updateWebUrlFor(models::ThemePack pack) { return websiteFor(pack, "/update"); }
QString teamLoginsWebUrl() {
    return QStringLiteral("https://") + QString::fromUtf8(build::kWebsiteHost) + QStringLiteral("/team-logins");
}

QString supportWebUrl() {
    return QStringLiteral("https://") + QString::fromUtf8(build::kWebsiteHost) + QStringLiteral("/support#new");
}

bool isOwnWebsiteAddress(const QUrl& url) {
    // Text before an @ can pose as the host, so addresses with user information are refused.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || !url.userInfo().isEmpty()) return false;
    // port() gives -1 when the address names none.
    if (url.port() != -1 && url.port() != 443) return false;
    // The whole host is compared, so a subdomain of either website is refused too.
    const QString host = url.host().toLower();
    return host == QString::fromUtf8(build::kWebsiteHost).toLower() ||
           host == QString::fromUtf8(build::kSpaWebsiteHost).toLower();
}

bool demoToolsEnabled() { return switchedOn("CORVANE_DEMO_TOOLS"); }

bool touchLookRequested() { return demoToolsEnabled() && switchedOn("CORVANE_TOUCH_LOOK"); }

}  // namespace corvane::services
