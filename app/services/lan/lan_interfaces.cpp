/*
 * Works out which adapters and addresses to try on the local network. The two system methods read
 * the machine; everything else is computed from what is passed in. The route text yields the
 * default route's interface name, choose narrows the listed interfaces by it and gives the reason
 * as text, and the addresses of the chosen ones can then be expanded into single hosts or
 * broadcast addresses.
 */
#include "services/lan/lan_interfaces.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>

namespace corvane::services {

namespace {

// Parts of adapter names that mark a virtual adapter, matched without regard to case.
const QStringList& virtualFragments() {
    // Entries must be lower case, since isVirtualName lowers the adapter name and looks for them
    // anywhere in it.
    static const QStringList fragments = {
        QStringLiteral("vethernet"),
        QStringLiteral("hyper-v"),
        QStringLiteral("vmware"),
        QStringLiteral("virtualbox"),
        QStringLiteral("vmnet"),
        QStringLiteral("npcap"),
        QStringLiteral("loopback pseudo"),
        QStringLiteral("bluetooth network"),
        QStringLiteral("tap-windows"),
        QStringLiteral("tap-nordvpn"),
        QStringLiteral("docker"),
        QStringLiteral("tailscale"),
        QStringLiteral("zerotier"),
        QStringLiteral("wireguard"),
        QStringLiteral("openvpn"),
        QStringLiteral("wsl"),
        QStringLiteral("virbr"),
        QStringLiteral("vboxnet"),
        QStringLiteral("br-"),
        QStringLiteral("veth"),
        QStringLiteral("utun"),
        QStringLiteral("llw"),
        QStringLiteral("awdl"),
    };
    return fragments;
}

bool isVirtualName(const QString& name) {
    // "br-1a2b" and "My VMware Adapter" match, "br0" does not.
    const QString lower = name.toLower();
    for (const QString& fragment : virtualFragments())
        if (lower.contains(fragment)) return true;
    return false;
}

QString interfacesBracketed(const QStringList& items) {
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

QList<LanInterface> LanInterfaces::systemInterfaces() {
    QList<LanInterface> result;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        LanInterface entry{iface.name(), {}};
        for (const QNetworkAddressEntry& address : iface.addressEntries()) {
            const QHostAddress ip = address.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isLinkLocal()) continue;
            entry.ipv4.append(ip.toString());
        }
        // An interface left without a usable IPv4 address is dropped, so a default route through
        // it finds no match in choose.
        if (!entry.ipv4.isEmpty()) result.append(entry);
    }
    return result;
}

std::optional<QString> LanInterfaces::systemRouteText() {
    QFile file(QStringLiteral("/proc/net/route"));
    // Where this file does not exist, as on Windows, the result is empty and choose falls back to
    // filtering by adapter name.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    // The route table is small; the bound guards against a surprise.
    return QString::fromLatin1(file.read(1 << 20));
}

std::optional<QString> LanInterfaces::defaultRouteInterface(const std::optional<QString>& routeText) {
    if (!routeText) return std::nullopt;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList lines = routeText->split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].trimmed().split(space, Qt::SkipEmptyParts);
        if (fields.size() < 4) continue;
        // The destination column is hexadecimal, and all zeros is the default route: "eth0
        // 00000000 ..." gives eth0. When several lines qualify, the first wins and metrics are not
        // compared.
        if (fields[1] == QLatin1String("00000000")) return fields[0];
    }
    return std::nullopt;
}

QStringList LanInterfaces::sweepableAdapterNames(const QStringList& names) {
    QStringList kept;
    for (const QString& name : names)
        if (!isVirtualName(name)) kept.append(name);
    // For "docker0" and "eth0" only eth0 stays; for "docker0" alone, docker0 stays, so filtering
    // never empties a list that had names in it.
    return kept.isEmpty() ? names : kept;
}

QList<LanInterface> LanInterfaces::withoutVirtualAdapters(const QList<LanInterface>& interfaces) {
    QStringList names;
    for (const LanInterface& iface : interfaces) names.append(iface.name);
    const QStringList kept = sweepableAdapterNames(names);
    QList<LanInterface> result;
    for (const LanInterface& iface : interfaces)
        if (kept.contains(iface.name)) result.append(iface);
    return result;
}

LanInterfaceChoice LanInterfaces::choose(const QList<LanInterface>& listed,
                                         const std::optional<QString>& defaultRoute) {
    if (!defaultRoute) {
        const QList<LanInterface> kept = withoutVirtualAdapters(listed);
        return {kept, QStringLiteral("no default route found; sweeping %1 of %2 interfaces (virtual adapters filtered)")
                          .arg(kept.size())
                          .arg(listed.size())};
    }
    // Virtual adapters are not filtered in this case: if the default route goes through a VPN
    // adapter, that adapter is chosen.
    QList<LanInterface> matching;
    for (const LanInterface& iface : listed)
        if (iface.name == *defaultRoute) matching.append(iface);
    if (!matching.isEmpty()) {
        return {matching, QStringLiteral("default route -> %1 %2")
                              .arg(matching.first().name, interfacesBracketed(matching.first().ipv4))};
    }
    const QList<LanInterface> kept = withoutVirtualAdapters(listed);
    return {kept, QStringLiteral("default route names \"%1\" but no IPv4 interface matches; sweeping %2 of %3 "
                                 "(virtual adapters filtered)")
                      .arg(*defaultRoute)
                      .arg(kept.size())
                      .arg(listed.size())};
}

// Checks only that there are four parts, so callers pass dotted IPv4 text.
std::optional<QStringList> LanInterfaces::_quad(const QString& address) {
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4) return std::nullopt;
    return parts;
}

// Treats each address as part of a 24-bit network, whatever its real mask is. Hosts 0 and 255 are
// left out as the network and broadcast addresses, and so is the local address itself: one ending
// in .7 gives 253 candidates, .1 to .254 without .7.
QStringList LanInterfaces::sweepCandidates(const QStringList& localAddresses) {
    QStringList result;
    for (const QString& address : localAddresses) {
        const auto parts = _quad(address);
        if (!parts) continue;
        const QString prefix = QStringList(parts->mid(0, 3)).join(QLatin1Char('.')) + QLatin1Char('.');
        for (int host = 1; host <= 254; ++host) {
            const QString candidate = prefix + QString::number(host);
            if (candidate != address) result.append(candidate);
        }
    }
    return result;
}

// Makes the same 24-bit assumption: the last part is replaced by 255, so one target comes out for
// each four-part address, in input order.
QStringList LanInterfaces::broadcastTargets(const QStringList& localAddresses) {
    QStringList result;
    for (const QString& address : localAddresses) {
        const auto parts = _quad(address);
        if (!parts) continue;
        result.append(QStringList(parts->mid(0, 3)).join(QLatin1Char('.')) + QStringLiteral(".255"));
    }
    return result;
}

}  // namespace corvane::services
