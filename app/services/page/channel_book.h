#pragma once

// What the page service knows of the account's channels beyond the session:
// which are live, which were deleted here, their types, sounds and expiry. The
// channel list and the account settings fill it; the send-channel choice and the
// alert path read it.

#include "models/signals/channel_item.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace corvane::services {

class ChannelBook {
public:
    // Before the first channel list every channel counts as live.
    bool isLiveChannel(const QString& channelId) const;
    // Deleted here this session, else live.
    bool isChannelVisible(const QString& channelId) const;

    // A cached channel list: types, sounds and expiry rebuilt from it (empty ids skipped).
    void rebuildChannelMaps(const QList<models::ChannelItem>& channels);
    // The ids of the list's active channels with a non-empty id.
    void setLiveChannels(const QList<models::ChannelItem>& channels);
    // The live ids of a channel-name load.
    void setLiveChannelIds(QSet<QString> ids) { _liveChannels = std::move(ids); }
    void noteDeleted(const QString& channelId) { _deletedChannels.insert(channelId); }
    void setAccountChannelSounds(QHash<QString, int> sounds) { _accountChannelSounds = std::move(sounds); }

    // The channel list's sounds with the account-wide choices laid over them.
    QHash<QString, int> channelSounds() const;
    const QHash<QString, int>& channelTypes() const { return _channelTypes; }
    const QHash<QString, int>& channelExpiryMinutes() const { return _channelExpiryMinutes; }
    const QSet<QString>& liveChannels() const { return _liveChannels; }
    const QSet<QString>& deletedChannels() const { return _deletedChannels; }

private:
    QSet<QString> _deletedChannels;
    QSet<QString> _liveChannels;
    QHash<QString, int> _channelSignalSounds;
    QHash<QString, int> _accountChannelSounds;
    QHash<QString, int> _channelExpiryMinutes;
    QHash<QString, int> _channelTypes;
};

}  // namespace corvane::services
