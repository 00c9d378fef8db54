#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// The local network's lines ("corvane.lan"): transport, frames, keys and discovery.
Q_DECLARE_LOGGING_CATEGORY(lcLan)

}  // namespace corvane::services
