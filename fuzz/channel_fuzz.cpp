// Reads any bytes as a channel list.

#include "fuzz_input.h"
#include "models/signals/channel_item.h"

using namespace corvane::models;

namespace corvane::fuzz::channel_fuzz {

int run(const uint8_t* data, size_t size) {
    const auto json = parseJson(corvane::fuzz::asText(data, size));
    if (!json) return 0;
    QList<ChannelItem> channels;
    // An array is read element by element; any other JSON value, even a bare number or null, goes
    // to fromJson as a single channel.
    if (json->is_array()) {
        for (const auto& element : *json) channels.append(ChannelItem::fromJson(element));
    } else {
        channels.append(ChannelItem::fromJson(*json));
    }
    // The tables are keyed by channel id. When two channels share an id, the later one in sorted
    // order sets the sound and expiry, while ids keeps both entries, so the rules below also meet
    // repeated ids.
    QHash<QString, int> sounds;
    QHash<QString, int> expiry;
    QSet<QString> listened;
    QStringList ids;
    for (const auto& c : sortedChannels(channels)) {
        sounds.insert(c.channelId(), c.signalSoundReceived());
        expiry.insert(c.channelId(), c.signalExpirationInMinutes());
        listened.insert(c.channelId());
        ids.append(c.channelId());
    }
    (void)toneForSignal(sounds, std::nullopt, listened, ids);
    (void)dismissDurationFor(expiry, listened, ids);
    (void)signalSilencedHere(ids, false, listened);
    return 0;
}

}  // namespace corvane::fuzz::channel_fuzz
