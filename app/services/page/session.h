#pragma once

// This device's view of its channels: which it listens on, which are the
// account's system channels, and the ids the hub gave its connection.

#include "models/signals/signal_notification.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::services {

class Session {
public:
    Session() = default;

    // The channel ids this device listens on, in the order they were chosen, each once.
    const QStringList& selectedChannels() const { return _selectedChannels; }
    QSet<QString> selectionSet() const { return QSet<QString>(_selectedChannels.begin(), _selectedChannels.end()); }
    bool isSelected(const QString& channelId) const { return _selectedChannels.contains(channelId); }

    std::optional<QString> emergencyChannelId;
    std::optional<QString> masterChannelId;
    std::optional<QString> accountChannelId;
    // The send channel as the backend knows it.
    std::optional<QString> activeChannelId;
    // The user chose the channels on this device: the backend's lists no longer replace them.
    bool selectionOwned = false;
    QMap<QString, QString> channelNames;
    // Asserted at connect (token claim or fallback).
    std::optional<QString> accountId;
    // Reported by the hub for this connection; preferred wherever an account id is sent.
    std::optional<QString> serverAccountId;
    std::optional<QString> tenantId;
    std::optional<QString> userId;
    std::optional<QString> deviceId;
    std::optional<QString> connectionId;

    // Master, then emergency: always part of the selection once known.
    QStringList pinnedChannelIds() const;
    // Account, master, emergency.
    QStringList systemChannelIds() const;

    // The non-empty ids in their order, then the pinned ids.
    void setSelectedChannels(const QStringList& ids);
    // Each non-empty value replaces its field; then pins.
    void applyAccountChannelIds(const QString& account, const QString& emergency, const QString& master);
    void setSystemChannelIds(const std::optional<QString>& account, const std::optional<QString>& emergency,
                             const std::optional<QString>& master);
    // The backend's view of this device: its list replaces the selection only while the
    // user never chose channels here and nothing but system channels is selected.
    void applyDeviceLocalChannels(const QString& activeChannelId, const QStringList& selected);
    // True when the account channel was selected.
    bool removeAccountFromSelection();
    // True when the channel was selected (a channel deleted on this device).
    bool removeFromSelection(const QString& channelId);
    void applyConnectionCreated(const QString& account, const QString& connection, const QString& device,
                                const QString& tenant, const QString& user);

    // The one channel rule: the page is on a selected channel or on the emergency channel.
    bool allows(const models::NotifySignalBroadcasted& page) const;
    // The known name; else the id, cut to 8 characters and "…" when longer.
    QString nameFor(const QString& channelId) const;

    // The tenant for envelopes: "corvane" while the hub reported none.
    QString tenantOrDefault() const;
    // The server's account id, else the asserted one, else "".
    QString envelopeAccountId() const;

private:
    void _pinSystemChannels();
    void _addSelected(const QString& id);

    QStringList _selectedChannels;
};

}  // namespace corvane::services
