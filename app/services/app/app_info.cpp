/*
 * Copies the two constants fixed in the build into a new map on each call.
 */
#include "services/app/app_info.h"

#include "app_build_info.h"

namespace corvane::services {

QMap<QString, QString> defaultAppInfo() {
    return {{QStringLiteral("version"), QString::fromUtf8(build::kVersion)},
            {QStringLiteral("build"), QString::fromUtf8(build::kBuildNumber)}};
}

}  // namespace corvane::services
