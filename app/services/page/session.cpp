/*
 * Holds which channels this device listens on and keeps the system channels among them as ids
 * arrive from the user, the backend and the hub. Every addition to the selection goes through one
 * helper that refuses empty ids and duplicates, and each method that sets the selection or the
 * system ids ends by pinning master and emergency again. Incoming ids that are empty leave the
 * known value in place, so a partial report cannot erase what an earlier one gave.
 */
#include "services/page/session.h"

#include "models/signals/channel_filter.h"

namespace corvane::services {

namespace {

const QString kDefaultTenant = QStringLiteral("corvane");

bool filled(const std::optional<QString>& id) { return id && !id->isEmpty(); }

void appendFilled(QStringList& out, const std::optional<QString>& id) {
    if (filled(id) && !out.contains(*id)) out.append(*id);
}

}  // namespace

QStringList Session::pinnedChannelIds() const {
    QStringList out;
    appendFilled(out, masterChannelId);
    appendFilled(out, emergencyChannelId);
    return out;
}

QStringList Session::systemChannelIds() const {
    QStringList out;
    appendFilled(out, accountChannelId);
    appendFilled(out, masterChannelId);
    appendFilled(out, emergencyChannelId);
    return out;
}

void Session::_addSelected(const QString& id) {
    if (!id.isEmpty() && !_selectedChannels.contains(id)) _selectedChannels.append(id);
}

void Session::setSelectedChannels(const QStringList& ids) {
    _selectedChannels.clear();
    for (const QString& id : ids) _addSelected(id);
    // Clearing dropped the pinned ids too, so they are put back here. Coming last, they follow the
    // user's ids, while a pinned id the user also chose keeps its place.
    _pinSystemChannels();
}

void Session::_pinSystemChannels() {
    for (const QString& id : pinnedChannelIds()) _addSelected(id);
}

void Session::applyAccountChannelIds(const QString& account, const QString& emergency, const QString& master) {
    if (!emergency.isEmpty()) emergencyChannelId = emergency;
    if (!master.isEmpty()) masterChannelId = master;
    if (!account.isEmpty()) accountChannelId = account;
    // Pinning must come after the fields are set, since it reads them; a newly learned master or
    // emergency id joins the selection at once.
    _pinSystemChannels();
}

void Session::setSystemChannelIds(const std::optional<QString>& account, const std::optional<QString>& emergency,
                                  const std::optional<QString>& master) {
    if (filled(account)) accountChannelId = account;
    if (filled(emergency)) emergencyChannelId = emergency;
    if (filled(master)) masterChannelId = master;
    _pinSystemChannels();
}

void Session::applyDeviceLocalChannels(const QString& activeId, const QStringList& selected) {
    const QStringList system = systemChannelIds();
    bool ownedElsewhere = false;
    // One selected channel outside the system ids is enough to keep the backend's list out, even
    // while selectionOwned is false.
    for (const QString& id : _selectedChannels) {
        if (!system.contains(id)) {
            ownedElsewhere = true;
            break;
        }
    }
    const bool adopt = !selectionOwned && !ownedElsewhere;
    QStringList list;
    for (const QString& id : selected) {
        if (id.isEmpty()) continue;
        // The account channel is left out of the adopted list, and pinning does not add it back. A
        // list holding nothing else ends up empty and leaves the selection alone.
        if (filled(accountChannelId) && id == *accountChannelId) continue;
        list.append(id);
    }
    // With m and e pinned and selected and nothing owned, the list [a, b] gives [a, b, m, e]. A
    // later list [c] is then ignored, because a and b are no system channels.
    if (adopt && !list.isEmpty()) {
        _selectedChannels.clear();
        for (const QString& id : list) _addSelected(id);
    }
    _pinSystemChannels();
    // The active channel follows the backend even when its list was not adopted.
    if (!activeId.isEmpty()) activeChannelId = activeId;
}

bool Session::removeAccountFromSelection() {
    if (!filled(accountChannelId)) return false;
    return _selectedChannels.removeAll(*accountChannelId) > 0;
}

// Removing a pinned channel lasts only until the next pinning, as long as its id is still in the
// master or emergency field.
bool Session::removeFromSelection(const QString& channelId) { return _selectedChannels.removeAll(channelId) > 0; }

void Session::applyConnectionCreated(const QString& account, const QString& connection, const QString& device,
                                     const QString& tenant, const QString& user) {
    if (!account.isEmpty()) serverAccountId = account;
    if (!connection.isEmpty()) connectionId = connection;
    if (!device.isEmpty()) deviceId = device;
    if (!tenant.isEmpty()) tenantId = tenant;
    if (!user.isEmpty()) userId = user;
}

bool Session::allows(const models::NotifySignalBroadcasted& page) const {
    return models::channelFilterAllows(page.channels(), emergencyChannelId, selectionSet());
}

QString Session::nameFor(const QString& channelId) const {
    const QString name = channelNames.value(channelId);
    if (!name.isEmpty()) return name;
    // An id of 8 characters is shown whole; "abcdefghij" becomes "abcdefgh…".
    if (channelId.size() <= 8) return channelId;
    return channelId.left(8) + QStringLiteral("…");
}

QString Session::tenantOrDefault() const { return filled(tenantId) ? *tenantId : kDefaultTenant; }

QString Session::envelopeAccountId() const {
    if (filled(serverAccountId)) return *serverAccountId;
    if (filled(accountId)) return *accountId;
    return QString();
}

}  // namespace corvane::services
