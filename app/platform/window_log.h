#pragma once

#include <QLoggingCategory>

// The window channel's lines ("corvane.window"), shared by its client and the window operations.
Q_DECLARE_LOGGING_CATEGORY(lcWindowChannel)
