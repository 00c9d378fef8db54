#pragma once

#include <QLoggingCategory>

namespace corvane::services {

// Button board lines ("corvane.boards"): shared and room buttons.
Q_DECLARE_LOGGING_CATEGORY(lcBoards)

}  // namespace corvane::services
