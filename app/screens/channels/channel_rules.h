#pragma once

// The channels screen's rules as plain functions: names, order, which row
// actions a role gets, the hover hints and the sound override map.

#include "models/layout/account_settings.h"
#include "models/layout/packs.h"
#include "models/signals/channel_item.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane::screens {

// "Account", "Main", "Emergency", "Device", "Channel", "Exception" or "Unknown".
QString channelTypeName(qint64 type);
// "Main · type 2 · active".
QString channelSubtitle(const models::ChannelItem& channel);
// The name, else the channel id.
QString channelLabel(const models::ChannelItem& channel);
// "1 minute", "<n> minutes".
QString minutesLabel(int minutes);

// Active channels not deleted on this device, system first, then by type, then by lower-cased name.
QList<models::ChannelItem> listedChannels(const QList<models::ChannelItem>& channels, const QSet<QString>& deleted);

struct RowActions {
    bool mute = false;
    bool sound = false;
    bool expiry = false;
    bool rename = false;
    bool remove = false;
    friend bool operator==(const RowActions&, const RowActions&) = default;
};

RowActions rowActions(qint64 type, bool canEditPreferences, bool canManage);

QString muteHint(bool muted);
QString soundHint(int effectiveSound);
QString expiryHint(int minutes);

// The account override when there is one, else the channel's server preference.
int effectiveSound(const models::ChannelItem& channel, const models::ChannelSounds& overrides);
// "<name> (Sound <n>)" from the pack's sound names.
QString soundOptionLabel(models::SoundPack pack, int n);
// The overrides without this channel's entry, then channel -> sound when one is given.
models::ChannelSounds overridesWith(const models::ChannelSounds& current, const QString& channelId,
                                    std::optional<int> sound);

}  // namespace corvane::screens
