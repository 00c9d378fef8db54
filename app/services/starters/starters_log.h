#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// Applying a starter set ("corvane.starter").
Q_DECLARE_LOGGING_CATEGORY(lcStarter)

}  // namespace corvane::services
