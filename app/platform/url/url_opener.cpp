#include "platform/url/url_opener.h"

#include <QDesktopServices>

namespace corvane::platform {

bool DesktopUrlOpener::open(const QUrl& url) {
    // Only web pages: an address from elsewhere must not launch local programs.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

}  // namespace corvane::platform
