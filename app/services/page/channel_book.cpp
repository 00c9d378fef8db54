/*
 * Answers which channels count as live or visible, and which sound each one has, from sets and
 * maps that each new load replaces whole; deletions only add up, and they outrank the live set.
 */
#include "services/page/channel_book.h"

namespace corvane::services {

bool ChannelBook::isLiveChannel(const QString& channelId) const {
    // An empty set means no filter, whether nothing was loaded yet or a load held no active
    // channel.
    return _liveChannels.isEmpty() || _liveChannels.contains(channelId);
}

bool ChannelBook::isChannelVisible(const QString& channelId) const {
    if (_deletedChannels.contains(channelId)) return false;
    return isLiveChannel(channelId);
}

void ChannelBook::setLiveChannels(const QList<models::ChannelItem>& channels) {
    _liveChannels.clear();
    for (const models::ChannelItem& channel : channels)
        if (channel.active() && !channel.channelId().isEmpty()) _liveChannels.insert(channel.channelId());
}

void ChannelBook::rebuildChannelMaps(const QList<models::ChannelItem>& channels) {
    _channelSignalSounds.clear();
    _channelExpiryMinutes.clear();
    _channelTypes.clear();
    for (const models::ChannelItem& channel : channels) {
        const QString& id = channel.channelId();
        if (id.isEmpty()) continue;
        _channelTypes.insert(id, static_cast<int>(channel.type()));
        _channelSignalSounds.insert(id, channel.signalSoundReceived());
        _channelExpiryMinutes.insert(id, channel.signalExpirationInMinutes());
    }
}

QHash<QString, int> ChannelBook::channelSounds() const {
    if (_accountChannelSounds.isEmpty()) return _channelSignalSounds;
    // Works on a copy, so the list's own sounds stay as loaded. List {a: 1, b: 2} with account {b:
    // 5, c: 3} gives {a: 1, b: 5, c: 3}.
    QHash<QString, int> sounds = _channelSignalSounds;
    for (auto it = _accountChannelSounds.cbegin(); it != _accountChannelSounds.cend(); ++it)
        sounds.insert(it.key(), it.value());
    return sounds;
}

}  // namespace corvane::services
