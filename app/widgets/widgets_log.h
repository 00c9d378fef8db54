#pragma once

#include <QLoggingCategory>

namespace corvane::widgets {

// The button board's layout ("corvane.board").
Q_DECLARE_LOGGING_CATEGORY(lcBoard)
// The plan drawn from a photo ("corvane.ui.photoplan").
Q_DECLARE_LOGGING_CATEGORY(lcPhoto)
// The update notice ("corvane.ui").
Q_DECLARE_LOGGING_CATEGORY(lcNotice)

}  // namespace corvane::widgets
