#pragma once

// The settings that hold for every computer of an account: local-network
// delivery, account-wide channel sounds, the offered room timers and three
// switches of the working screens.

#include "models/core/shared_record.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>

namespace corvane::models {

// Channel id -> sound id, in insertion order (the order items are written in).
// Replacing a channel's sound keeps its place.
class ChannelSounds {
public:
    using Entry = QPair<QString, int>;

    ChannelSounds() = default;
    ChannelSounds(std::initializer_list<Entry> entries);

    std::optional<int> value(const QString& channelId) const;
    bool contains(const QString& channelId) const { return _indexOf(channelId) >= 0; }
    void insert(const QString& channelId, int sound);
    bool remove(const QString& channelId);

    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    const QList<Entry>& entries() const { return _entries; }
    QList<Entry>::const_iterator begin() const { return _entries.begin(); }
    QList<Entry>::const_iterator end() const { return _entries.end(); }

    // Same entries, in any order.
    friend bool operator==(const ChannelSounds& a, const ChannelSounds& b);

private:
    qsizetype _indexOf(const QString& channelId) const;

    QList<Entry> _entries;
};

// Whether the two maps hold the same entries.
bool sameChannelSounds(const ChannelSounds& a, const ChannelSounds& b);

struct AccountSettingsData {
    std::optional<bool> lanEnabled;
    ChannelSounds channelSounds;
    QList<int> roomTimers;
    std::optional<bool> pagesPlacePatients;
    std::optional<bool> offerReplies;
    std::optional<bool> multipleRooms;
};

class AccountSettings : public SharedRecord<AccountSettingsData> {
public:
    struct Changes {
        std::optional<bool> lanEnabled{};
        std::optional<ChannelSounds> channelSounds{};
        std::optional<QList<int>> roomTimers{};
        std::optional<bool> pagesPlacePatients{};
        std::optional<bool> offerReplies{};
        std::optional<bool> multipleRooms{};
    };

    // The empty settings: no sounds, no timers, every switch unset.
    AccountSettings();
    AccountSettings(std::optional<bool> lanEnabled, ChannelSounds channelSounds, QList<int> roomTimers,
                    std::optional<bool> pagesPlacePatients, std::optional<bool> offerReplies,
                    std::optional<bool> multipleRooms);

    static const AccountSettings& empty();

    std::optional<bool> lanEnabled() const { return _d().lanEnabled; }
    const ChannelSounds& channelSounds() const { return _d().channelSounds; }
    const QList<int>& roomTimers() const { return _d().roomTimers; }
    std::optional<bool> pagesPlacePatients() const { return _d().pagesPlacePatients; }
    std::optional<bool> offerReplies() const { return _d().offerReplies; }
    std::optional<bool> multipleRooms() const { return _d().multipleRooms; }

    // A given value replaces its field; a switch cannot be set back to unset.
    AccountSettings copyWith(const Changes& changes) const;

    // The room timers, or the default lengths when none are set.
    QList<int> roomTimersOrDefault() const;
    static const QList<int>& defaultRoomTimers();

    QString toString() const;

    // Timers compare as their joined texts (order counts); sounds in any order.
    friend bool operator==(const AccountSettings& a, const AccountSettings& b);

private:
    explicit AccountSettings(std::shared_ptr<const AccountSettingsData> d) : SharedRecord(std::move(d)) {}
};

size_t qHash(const AccountSettings& settings, size_t seed = 0);

// Raised by the checked settings read when the lookup did not reach the server,
// so writers never save over settings they could not read.
class AccountSettingsUnreachable : public std::exception {
public:
    const char* what() const noexcept override;
    QString toString() const;
};

// The short text of a timer length: "1 h", "90 min", "1:30".
QString roomTimerWords(int seconds);

}  // namespace corvane::models
