#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// The assistant's lines ("corvane.assist"): assists, reply intents and the read pass.
Q_DECLARE_LOGGING_CATEGORY(lcAssist)

}  // namespace corvane::services
