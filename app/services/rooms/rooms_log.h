#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// Room states as recorded ("corvane.rooms").
Q_DECLARE_LOGGING_CATEGORY(lcRooms)

}  // namespace corvane::services
