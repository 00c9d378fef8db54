/*
 * Picks the channel a page is sent to and the channel lists that go out with it, as plain
 * functions that change neither the session nor the channel book. The main path tries the active
 * channel, then the master channel, and then walks the selection for the first channel fit to
 * stand in. The remaining functions settle smaller choices by the same habit of treating an empty
 * id as no id.
 */
#include "services/page/send_channel_rules.h"

#include "services/page/channel_book.h"
#include "services/page/session.h"

namespace corvane::services {

std::optional<QString> resolveFallbackSendChannel(const QStringList& selection,
                                                  const std::optional<QString>& emergencyChannelId,
                                                  const ChannelVisibility& isVisible,
                                                  const QHash<QString, int>& channelTypes) {
    for (const QString& id : selection) {
        const auto type = channelTypes.constFind(id);
        // A channel missing from the type map is passed over, so an empty map, as before the first
        // channel list, gives no fallback at all.
        if (type == channelTypes.constEnd() || *type == kEmergencyChannelType) continue;
        // This catches the emergency channel by id even when its listed type is not the emergency
        // type.
        if (emergencyChannelId && id == *emergencyChannelId) continue;
        // An empty visibility function means no visibility check; calling it would throw.
        if (isVisible && !isVisible(id)) continue;
        return id;
    }
    return std::nullopt;
}

std::optional<QString> sendChannelOf(const Session& session, const ChannelBook& channels) {
    const auto usable = [&](const std::optional<QString>& id) {
        return id && !id->isEmpty() && session.isSelected(*id) && channels.isChannelVisible(*id);
    };
    // The active and master ids face no type check, so an emergency channel can be the send
    // channel here, though not through the fallback.
    if (usable(session.activeChannelId)) return session.activeChannelId;
    if (usable(session.masterChannelId)) return session.masterChannelId;
    const ChannelVisibility visible = [&channels](const QString& id) { return channels.isChannelVisible(id); };
    return resolveFallbackSendChannel(session.selectedChannels(), session.emergencyChannelId, visible,
                                      channels.channelTypes());
}

// Chosen [b, "", a, b] with pinned [m, a] gives [b, a, m]: repeats are dropped and a pinned id
// already chosen keeps its chosen place.
QStringList outgoingSelectedChannels(const QStringList& chosen, const QStringList& pinned) {
    QStringList out;
    // An empty id names no channel: the backend is never sent one.
    for (const QString& id : chosen)
        if (!id.isEmpty() && !out.contains(id)) out.append(id);
    for (const QString& id : pinned)
        if (!id.isEmpty() && !out.contains(id)) out.append(id);
    return out;
}

bool sendOverrideUsable(const std::optional<QString>& overrideChannelId, const ChannelVisibility& isVisible,
                        const QSet<QString>& selection) {
    if (!overrideChannelId || overrideChannelId->isEmpty()) return false;
    if (!selection.contains(*overrideChannelId)) return false;
    return !isVisible || isVisible(*overrideChannelId);
}

std::optional<QString> resolveRoomStateChannel(const std::optional<QString>& requested,
                                               const std::optional<QString>& fallback) {
    if (requested && !requested->isEmpty()) return requested;
    if (fallback && !fallback->isEmpty()) return fallback;
    return std::nullopt;
}

}  // namespace corvane::services
