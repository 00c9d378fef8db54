/*
 * Reads the optional update notice out of a heartbeat answer and decides whether to show it. Each
 * version is reduced to trimmed text or none, so the visibility check can take a parsed version as
 * non-blank. A notice with only a minimum parses, but does not show.
 */
#include "services/heartbeat/app_update.h"

#include "models/core/app_version.h"

namespace corvane::services {

namespace {

std::optional<QString> versionOf(const models::Json& update, const char* key) {
    const models::Json* v = models::exact(update, key);
    if (!v || v->is_null()) return std::nullopt;
    const QString text = models::textOf(v).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<AppUpdate> AppUpdate::tryParse(const models::Json& answer) {
    const models::Json* update = models::exact(answer, "update");
    if (!update || !update->is_object()) return std::nullopt;
    AppUpdate out{versionOf(*update, "latest"), versionOf(*update, "minimum")};
    if (!out.latest && !out.minimum) return std::nullopt;
    return out;
}

QString AppUpdate::toText() const {
    return QStringLiteral("AppUpdate(latest=%1, minimum=%2)")
        .arg(latest.value_or(QStringLiteral("null")), minimum.value_or(QStringLiteral("null")));
}

bool updateNoticeVisible(const std::optional<AppUpdate>& update, const QString& currentVersion,
                         const std::optional<QString>& dismissedVersion) {
    if (!update || !update->latest) return false;
    // Dismissal is an exact text match: dismissing 2.1 hides 2.1 alone, and a later 2.2 shows
    // again if it is newer than the running version.
    if (dismissedVersion && *dismissedVersion == *update->latest) return false;
    return models::isUpdateAvailable(currentVersion, *update->latest);
}

}  // namespace corvane::services
