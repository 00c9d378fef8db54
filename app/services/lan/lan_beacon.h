#pragma once

// The discovery beacon: "CVLB", version 1, then "account|device|port", one byte
// per character. Nothing in it is secret: it only says who may be dialled; every
// frame on the dialled connection is authenticated.

#include "services/lan/lan_peer_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane::services {

class LanBeacon {
public:
    static constexpr std::uint8_t kVersion = 1;
    // A datagram longer than this is not a beacon (ids are GUIDs).
    static constexpr qsizetype kMaxLength = 512;

    static QByteArray payload(const QString& accountId, const QString& deviceId, int port);
    // A peer for a beacon of this account from another device; nothing otherwise.
    static std::optional<LanPeer> parse(QByteArrayView datagram, const QString& sourceAddress, const QDateTime& at,
                                        const QString& accountIdNow, const QString& ownDeviceId);
};

}  // namespace corvane::services
