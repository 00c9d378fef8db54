/*
 * Decides which channels are listed, which actions a row offers and which sound applies, and words
 * the texts shown for them. The functions keep no state: they work on what is passed in and return
 * new values. overridesWith() and effectiveSound() belong together, as the first edits the
 * override list that the second searches.
 */
#include "screens/channels/channel_rules.h"

namespace corvane::screens {

QString channelTypeName(qint64 type) {
    switch (type) {
        case 1: return QStringLiteral("Account");
        case 2: return QStringLiteral("Main");
        case 3: return QStringLiteral("Emergency");
        case 4: return QStringLiteral("Device");
        case 5: return QStringLiteral("Channel");
        case 6: return QStringLiteral("Exception");
        default: return QStringLiteral("Unknown");
    }
}

QString channelSubtitle(const models::ChannelItem& channel) {
    return channelTypeName(channel.type()) + QStringLiteral(" · type ") + QString::number(channel.type()) +
           QStringLiteral(" · ") + (channel.active() ? QStringLiteral("active") : QStringLiteral("inactive"));
}

// Falls back to the id, so that the label of an unnamed channel still tells it apart.
QString channelLabel(const models::ChannelItem& channel) {
    return channel.name().isEmpty() ? channel.channelId() : channel.name();
}

QString minutesLabel(int minutes) {
    return minutes == 1 ? QStringLiteral("1 minute") : QString::number(minutes) + QStringLiteral(" minutes");
}

QList<models::ChannelItem> listedChannels(const QList<models::ChannelItem>& channels, const QSet<QString>& deleted) {
    QList<models::ChannelItem> kept;
    // A channel whose id is in the deleted set is hidden even if the list still reports it as
    // active.
    for (const models::ChannelItem& channel : channels)
        if (channel.active() && !deleted.contains(channel.channelId())) kept.append(channel);
    return models::sortedChannels(kept);
}

RowActions rowActions(qint64 type, bool canEditPreferences, bool canManage) {
    RowActions actions;
    // The two permissions work separately, and an emergency channel gets no sound, expiry or mute
    // whatever they are. A user channel with only canManage gets rename and remove but no sound.
    const bool emergency = type == models::ChannelItem::kEmergencyType;
    actions.sound = !emergency && canEditPreferences;
    actions.expiry = actions.sound;
    // Silencing rides with the sound action.
    actions.mute = actions.sound;
    actions.rename = type == models::ChannelItem::kUserType && canManage;
    actions.remove = actions.rename;
    return actions;
}

QString muteHint(bool muted) {
    return muted ? QStringLiteral("Silent on this device. Signals still arrive and still show.")
                 : QStringLiteral("Make this channel silent on this device only");
}

QString soundHint(int effective) {
    return QStringLiteral("Message sound (Sound ") + QString::number(effective) + QStringLiteral(")");
}

QString expiryHint(int minutes) {
    return QStringLiteral("Signal stays on screen (") + minutesLabel(minutes) + QStringLiteral(")");
}

int effectiveSound(const models::ChannelItem& channel, const models::ChannelSounds& overrides) {
    // An override wins over the sound stored in the channel itself.
    for (const auto& entry : overrides)
        if (entry.first == channel.channelId()) return entry.second;
    return channel.signalSoundReceived();
}

QString soundOptionLabel(models::SoundPack pack, int n) {
    const QStringList& names = models::soundNames(pack);
    // Sounds are numbered from 1. A number outside the pack, such as 9 of 8, becomes "Sound (Sound
    // 9)" and does not read past the list.
    const QString name = n >= 1 && n <= names.size() ? names[n - 1] : QStringLiteral("Sound");
    return name + QStringLiteral(" (Sound ") + QString::number(n) + QStringLiteral(")");
}

// Builds a new list without the channel's old entry and adds the new sound if there is one.
// Passing no sound therefore removes the override, and effectiveSound() returns the channel's own
// sound again.
models::ChannelSounds overridesWith(const models::ChannelSounds& current, const QString& channelId,
                                    std::optional<int> sound) {
    models::ChannelSounds next;
    for (const auto& entry : current)
        if (entry.first != channelId) next.insert(entry.first, entry.second);
    if (sound) next.insert(channelId, *sound);
    return next;
}

}  // namespace corvane::screens
