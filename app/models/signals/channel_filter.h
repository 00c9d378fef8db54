#pragma once

// The channel rule every arriving page passes, from the hub and from peers alike.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

// True as soon as one of the page's channels is selected on this device or, when
// the emergency channel id is not empty, is the emergency channel.
bool channelFilterAllows(const QStringList& channels, const std::optional<QString>& emergencyChannelId,
                         const QSet<QString>& selection);

}  // namespace corvane::models
