/*
 * Writes the datagram a device announces itself with, and turns a received one into a peer if it
 * passes every check. Account "a1", device "d2" and port 4000 give 15 bytes: the magic, the
 * version byte and "a1|d2|4000".
 */
#include "services/lan/lan_beacon.h"

namespace corvane::services {

namespace {

const QByteArray& beaconMagic() {
    static const QByteArray value = QByteArrayLiteral("CVLB");
    return value;
}

}  // namespace

QByteArray LanBeacon::payload(const QString& accountId, const QString& deviceId, int port) {
    const QString text = accountId + QLatin1Char('|') + deviceId + QLatin1Char('|') + QString::number(port);
    QByteArray bytes = beaconMagic();
    bytes.append(char(kVersion));
    // One byte per character: the low 8 bits of its code.
    for (const QChar c : text) bytes.append(char(c.unicode() & 0xFF));
    return bytes;
}

std::optional<LanPeer> LanBeacon::parse(QByteArrayView datagram, const QString& sourceAddress, const QDateTime& at,
                                        const QString& accountIdNow, const QString& ownDeviceId) {
    // Five bytes are the magic and the version, so the fixed offsets read below are in range.
    if (datagram.size() < 5 || datagram.size() > kMaxLength) return std::nullopt;
    if (datagram.first(4) != QByteArrayView(beaconMagic())) return std::nullopt;
    if (std::uint8_t(datagram[4]) != kVersion) return std::nullopt;
    const QString text = QString::fromLatin1(datagram.sliced(5));
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() != 3) return std::nullopt;
    // Without an account here nothing matches, not even a beacon whose account field is empty too.
    if (accountIdNow.isEmpty() || parts[0] != accountIdNow) return std::nullopt;
    // A device may hear its own beacon and must not list itself as a peer.
    if (parts[1].isEmpty() || parts[1] == ownDeviceId) return std::nullopt;
    return LanPeer{sourceAddress, parts[1], at};
}

}  // namespace corvane::services
