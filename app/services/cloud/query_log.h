#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// Query lines ("corvane.query"): the query service and its checked layouts.
Q_DECLARE_LOGGING_CATEGORY(lcQuery)

// The device's telemetry uploads ("corvane.telemetry").
Q_DECLARE_LOGGING_CATEGORY(lcTelemetry)
}  // namespace corvane::services
