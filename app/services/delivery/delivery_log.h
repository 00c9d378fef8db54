#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// Pages arriving by either road ("corvane.delivery").
Q_DECLARE_LOGGING_CATEGORY(lcDelivery)

}  // namespace corvane::services
