/*
 * Keeps one entry per address with a linear search, refreshing known peers in place so their order
 * holds.
 */
#include "services/lan/lan_peer_table.h"

namespace corvane::services {

bool LanPeerTable::seen(const LanPeer& peer) {
    for (LanPeer& known : _peers) {
        if (known.address != peer.address) continue;
        const std::optional<QString> deviceId = peer.deviceId ? peer.deviceId : known.deviceId;
        known = LanPeer{peer.address, deviceId, peer.seenAt};
        return true;
    }
    // Checked after the search, so a full table still refreshes addresses it knows.
    if (_peers.size() >= kMaxPeers) return false;
    _peers.append(peer);
    return true;
}

bool LanPeerTable::ageOut(const QDateTime& now, const QSet<QString>& live) {
    const qsizetype before = _peers.size();
    _peers.removeIf([&](const LanPeer& peer) {
        // Strictly greater: at exactly 60000 ms a peer stays.
        return !live.contains(peer.address) && peer.seenAt.msecsTo(now) > kAgeOutSeconds * 1000;
    });
    return _peers.size() != before;
}

}  // namespace corvane::services
