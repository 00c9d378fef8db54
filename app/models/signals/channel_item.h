#pragma once

// A channel of the account as the backend lists it, and the rules an arriving
// page is put through with the channels' sounds and expiry times.

#include "models/core/json_read.h"
#include "models/core/shared_record.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::models {

struct ChannelItemData {
    QString channelId;
    QString name;
    qint64 type = 0;
    QString layoutId;
    bool active = false;
    int signalSoundReceived = 1;
    int emergencySound = 1;
    int signalExpirationInMinutes = 1;
    bool readOnlySignals = false;
    bool operator==(const ChannelItemData&) const = default;
};

class ChannelItem : public SharedRecord<ChannelItemData> {
public:
    // Channel types by number.
    static constexpr qint64 kMasterType = 2;
    static constexpr qint64 kEmergencyType = 3;
    static constexpr qint64 kUserType = 5;

    ChannelItem() = default;
    explicit ChannelItem(ChannelItemData data) : SharedRecord(std::move(data)) {}

    // Keys in any letter case; sounds outside 1 to 5 read 1, expiry clamped into 1 to 5.
    static ChannelItem fromJson(const Json& json);

    const QString& channelId() const { return _d().channelId; }
    const QString& name() const { return _d().name; }
    qint64 type() const { return _d().type; }
    const QString& layoutId() const { return _d().layoutId; }
    bool active() const { return _d().active; }
    int signalSoundReceived() const { return _d().signalSoundReceived; }
    int emergencySound() const { return _d().emergencySound; }
    int signalExpirationInMinutes() const { return _d().signalExpirationInMinutes; }
    bool readOnlySignals() const { return _d().readOnlySignals; }

    // Every channel but those the account's users created.
    bool isSystem() const { return type() != kUserType; }
};

// System channels first, then by type, then by lower-cased name.
QList<ChannelItem> sortedChannels(QList<ChannelItem> channels);

// The sound for a page: that of the first (in text order) of its listened,
// non-excluded channels when it is a sound id (1 to 15); otherwise 1.
int toneForSignal(const QHash<QString, int>& soundByChannel, const std::optional<QString>& excludedChannelId,
                  const QSet<QString>& listenedChannelIds, const QStringList& pageChannelIds);

// Whether the page stays silent here: all sounds muted, or every one of its channels muted.
bool signalSilencedHere(const QStringList& pageChannelIds, bool allSoundsMuted, const QSet<QString>& mutedChannelIds);

// How long the banner shows a page: the largest expiry among its listened
// channels, 60 seconds when none is known.
std::chrono::seconds dismissDurationFor(const QHash<QString, int>& expiryMinutesByChannel,
                                        const QSet<QString>& listenedChannelIds, const QStringList& pageChannelIds);

}  // namespace corvane::models
