#pragma once

// The update notice the account service may attach to a heartbeat answer.

#include "models/core/json_read.h"

#include <QString>

#include <optional>

namespace corvane::services {

struct AppUpdate {
    std::optional<QString> latest;
    std::optional<QString> minimum;

    // From the answer object: its "update" object with at least one non-blank version.
    static std::optional<AppUpdate> tryParse(const models::Json& answer);
    // "AppUpdate(latest=<latest>, minimum=<minimum>)".
    QString toText() const;

    friend bool operator==(const AppUpdate&, const AppUpdate&) = default;
};

// Whether the update notice shows: a notice whose latest version is newer than the
// running one and is not the version the user dismissed.
bool updateNoticeVisible(const std::optional<AppUpdate>& update, const QString& currentVersion,
                         const std::optional<QString>& dismissedVersion);

}  // namespace corvane::services
