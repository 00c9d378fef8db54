#pragma once

// Which channel a page goes to when the user's choice cannot be used.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::services {

class ChannelBook;
class Session;

using ChannelVisibility = std::function<bool(const QString& channelId)>;

// The emergency channel's type: never a fallback send channel.
inline constexpr int kEmergencyChannelType = 3;

// The first selected id, in selection order, of a known type other than emergency,
// that is not the emergency channel and is visible.
std::optional<QString> resolveFallbackSendChannel(const QStringList& selection,
                                                  const std::optional<QString>& emergencyChannelId,
                                                  const ChannelVisibility& isVisible,
                                                  const QHash<QString, int>& channelTypes);

// The send channel: the active channel, else the master channel, each when
// selected and visible; else the fallback above. None before the first channel
// list unless one of the first two qualifies.
std::optional<QString> sendChannelOf(const Session& session, const ChannelBook& channels);

// The non-empty chosen ids in their order, then the pinned ids not among them.
QStringList outgoingSelectedChannels(const QStringList& chosen, const QStringList& pinned);

// An override is taken only when it is non-empty, selected here and visible.
bool sendOverrideUsable(const std::optional<QString>& overrideChannelId, const ChannelVisibility& isVisible,
                        const QSet<QString>& selection);

// The requested id when non-empty, else the fallback when non-empty.
std::optional<QString> resolveRoomStateChannel(const std::optional<QString>& requested,
                                               const std::optional<QString>& fallback);

}  // namespace corvane::services
