#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// Heartbeat lines ("corvane.heartbeat"): the service and its driver.
Q_DECLARE_LOGGING_CATEGORY(lcHeartbeat)

}  // namespace corvane::services
