#pragma once

#include <QLoggingCategory>

// Window lines ("corvane.window"): the window channel, the window operations and the window service.
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
