#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// Activity lines ("corvane.activity"): recording, statistics and uploads.
Q_DECLARE_LOGGING_CATEGORY(lcActivity)

}  // namespace corvane::services
