/*
 * Defines the logging category once, for all users of its header.
 */
#include "platform/audio/audio_log.h"

namespace corvane::platform {

Q_LOGGING_CATEGORY(lcSound, "corvane.sound")

}  // namespace corvane::platform
