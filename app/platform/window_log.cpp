/*
 * Defines the logging category that the window code's warnings use.
 */
#include "platform/window_log.h"

Q_LOGGING_CATEGORY(lcWindow, "corvane.window")
