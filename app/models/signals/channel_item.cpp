/*
 * Reads channels from the backend's JSON, sorts them, and works out how an arriving page behaves:
 * its sound, whether it is silent, and how long it shows. The page functions use only the maps and
 * sets passed in, and fall back to sound 1 or 60 seconds when these give no usable value.
 * toneForSignal takes no account of muting, which signalSilencedHere answers separately.
 */
#include "models/signals/channel_item.h"

#include <algorithm>

namespace corvane::models {

namespace {

int asSoundId(const Json* value) {
    const qint64 id = asInt(value, 1);
    // An unknown sound becomes 1 rather than the nearest valid id: 9 gives 1, whereas an expiry of
    // 9 is clamped to 5.
    return id < 1 || id > 5 ? 1 : static_cast<int>(id);
}

int asExpiryMinutes(const Json* value) { return static_cast<int>(std::clamp<qint64>(asInt(value, 1), 1, 5)); }

}  // namespace

ChannelItem ChannelItem::fromJson(const Json& json) {
    ChannelItemData d;
    d.channelId = textOf(ci(json, "ChannelId"));
    d.name = textOf(ci(json, "Name"));
    d.type = asInt(ci(json, "Type"), 0);
    d.layoutId = textOf(ci(json, "LayoutId"));
    d.active = asBool(ci(json, "Active"));
    d.signalSoundReceived = asSoundId(ci(json, "signalSoundReceived"));
    d.emergencySound = asSoundId(ci(json, "emergencySound"));
    d.signalExpirationInMinutes = asExpiryMinutes(ci(json, "signalExpirationInMinutes"));
    d.readOnlySignals = asBool(ci(json, "readOnlySignals"));
    return ChannelItem(std::move(d));
}

QList<ChannelItem> sortedChannels(QList<ChannelItem> channels) {
    std::stable_sort(channels.begin(), channels.end(), [](const ChannelItem& a, const ChannelItem& b) {
        // User channels go last whatever their number: type 7 sorts before type 5.
        if (a.isSystem() != b.isSystem()) return a.isSystem();
        if (a.type() != b.type()) return a.type() < b.type();
        return a.name().toLower() < b.name().toLower();
    });
    return channels;
}

int toneForSignal(const QHash<QString, int>& soundByChannel, const std::optional<QString>& excludedChannelId,
                  const QSet<QString>& listenedChannelIds, const QStringList& pageChannelIds) {
    const bool excluding = excludedChannelId && !excludedChannelId->isEmpty();
    std::optional<QString> first;
    for (const QString& id : pageChannelIds) {
        if (id.isEmpty() || !listenedChannelIds.contains(id)) continue;
        if (excluding && id == *excludedChannelId) continue;
        // Text order makes the choice independent of how the page lists its channels: "b", "a"
        // gives "a". Only that channel's sound is looked up, so if it has none the result is 1
        // even when "b" has one.
        if (!first || id < *first) first = id;
    }
    if (!first) return 1;
    const auto it = soundByChannel.constFind(*first);
    // The map carries the channel list's sounds (1 to 5) with the account's own
    // channel sounds (up to 15) laid over them, so every sound id of a pack is kept.
    if (it == soundByChannel.constEnd() || *it < 1 || *it > 15) return 1;
    return *it;
}

bool signalSilencedHere(const QStringList& pageChannelIds, bool allSoundsMuted, const QSet<QString>& mutedChannelIds) {
    if (allSoundsMuted) return true;
    // all_of is true for an empty list, so without this line a page with no channels would be
    // silenced.
    if (pageChannelIds.isEmpty()) return false;
    return std::all_of(pageChannelIds.begin(), pageChannelIds.end(),
                       [&](const QString& id) { return mutedChannelIds.contains(id); });
}

std::chrono::seconds dismissDurationFor(const QHash<QString, int>& expiryMinutesByChannel,
                                        const QSet<QString>& listenedChannelIds, const QStringList& pageChannelIds) {
    std::optional<int> largest;
    for (const QString& id : pageChannelIds) {
        if (id.isEmpty() || !listenedChannelIds.contains(id)) continue;
        const auto it = expiryMinutesByChannel.constFind(id);
        if (it == expiryMinutesByChannel.constEnd()) continue;
        // Channels with 2 and 5 minutes give 5, returned as 300 seconds.
        if (!largest || *it > *largest) largest = *it;
    }
    if (!largest || *largest <= 0) return std::chrono::seconds(60);
    return std::chrono::minutes(*largest);
}

}  // namespace corvane::models
