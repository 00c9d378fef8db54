#pragma once

// The computers of the account seen on the local network, by address, in order of
// first sighting. A peer not seen for a minute and without a live connection is
// forgotten; the table is bounded so spoofed beacons cannot grow it without end.

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane::services {

struct LanPeer {
    QString address;
    std::optional<QString> deviceId;  // absent when found by a dial, not a beacon
    QDateTime seenAt;
};

class LanPeerTable {
public:
    // A peer seen longer ago than this, and not live, leaves the table.
    static constexpr qint64 kAgeOutSeconds = 60;
    // Far above any office; keeps forged beacons from growing the table.
    static constexpr qsizetype kMaxPeers = 1024;

    // Stores the peer under its address, keeping the device id already known for
    // that address when the new sighting has none. A new address beyond the bound
    // is not stored; answers whether the peer is in the table afterwards.
    bool seen(const LanPeer& peer);
    // Removes peers not live whose last sighting lies more than 60 s before now;
    // answers whether any left.
    bool ageOut(const QDateTime& now, const QSet<QString>& live);
    const QList<LanPeer>& peers() const { return _peers; }

private:
    QList<LanPeer> _peers;
};

}  // namespace corvane::services
