#pragma once

#include <QLoggingCategory>

namespace corvane::screens {

// The main screen's lines ("corvane.ui.main"), for the root and every part.
Q_DECLARE_LOGGING_CATEGORY(lcMain)

// The main screen's desktop part ("corvane.ui.desktop").
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
// The main screen's floor plan hosting ("corvane.ui.floor").
Q_DECLARE_LOGGING_CATEGORY(lcHosting)
// The main screen's views ("corvane.ui.views").
Q_DECLARE_LOGGING_CATEGORY(lcViews)
// The main screen's room state actions ("corvane.main.rooms").
Q_DECLARE_LOGGING_CATEGORY(lcRoomActions)
}  // namespace corvane::screens
