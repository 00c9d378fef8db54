/*
 * Stops at the first matching channel, so a page without channels is refused; an empty emergency
 * id is ignored and cannot match an empty channel entry.
 */
#include "models/signals/channel_filter.h"

namespace corvane::models {

bool channelFilterAllows(const QStringList& channels, const std::optional<QString>& emergencyChannelId,
                         const QSet<QString>& selection) {
    const bool hasEmergency = emergencyChannelId && !emergencyChannelId->isEmpty();
    for (const QString& channel : channels) {
        if (selection.contains(channel)) return true;
        if (hasEmergency && channel == *emergencyChannelId) return true;
    }
    return false;
}

}  // namespace corvane::models
