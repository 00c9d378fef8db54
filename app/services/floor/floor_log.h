#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// The floor plan's saves ("corvane.floor.save").
Q_DECLARE_LOGGING_CATEGORY(lcPlanSaver)

}  // namespace corvane::services
