#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// Desktop notifications ("corvane.toast").
Q_DECLARE_LOGGING_CATEGORY(lcToast)
// The audio check ("corvane.audio").
Q_DECLARE_LOGGING_CATEGORY(lcPrimer)
// What an emergency leaves for the next session ("corvane.carry").
Q_DECLARE_LOGGING_CATEGORY(lcCarry)

}  // namespace corvane::services
