#pragma once

#include <QLoggingCategory>

namespace corvane::screens {

// The setup screen ("corvane.ui.setup").
Q_DECLARE_LOGGING_CATEGORY(lcSetupScreen)
// Setup's saves ("corvane.ui.setup.save").
Q_DECLARE_LOGGING_CATEGORY(lcSaveLoop)
// Setup's board editor ("corvane.ui.setup.board").
Q_DECLARE_LOGGING_CATEGORY(lcSetupBoard)

}  // namespace corvane::screens
