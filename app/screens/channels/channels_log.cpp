/*
 * Defines lcChannels once, so the files including its header share one category.
 */
#include "screens/channels/channels_log.h"

namespace corvane::screens {

Q_LOGGING_CATEGORY(lcChannels, "corvane.ui.channels")

}  // namespace corvane::screens
