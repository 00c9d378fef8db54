#pragma once

// Which network interfaces count as local for beacons and sweeps: the one that
// carries the default route, or else every interface that is not a virtual
// adapter. Every network is taken as a /24, whatever its real mask.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::services {

struct LanInterface {
    QString name;
    QStringList ipv4;  // addresses as text
};

// The interfaces chosen and the line that says why.
struct LanInterfaceChoice {
    QList<LanInterface> interfaces;
    QString line;
};

class LanInterfaces {
public:
    using ListFn = std::function<QList<LanInterface>()>;
    using RouteTextFn = std::function<std::optional<QString>()>;

    // The machine's interfaces with their IPv4 addresses, without loopback and
    // link-local addresses (interfaces left without an address are left out).
    static QList<LanInterface> systemInterfaces();
    // The text of /proc/net/route, or nothing when it cannot be read.
    static std::optional<QString> systemRouteText();

    // The interface named by the first default-destination line of a route table.
    static std::optional<QString> defaultRouteInterface(const std::optional<QString>& routeText);
    // The names without a virtual-adapter fragment; all of them when none is left.
    static QStringList sweepableAdapterNames(const QStringList& names);
    static QList<LanInterface> withoutVirtualAdapters(const QList<LanInterface>& interfaces);
    static LanInterfaceChoice choose(const QList<LanInterface>& listed, const std::optional<QString>& defaultRoute);

    // a.b.c.1 to a.b.c.254 for every local a.b.c.d, without a.b.c.d itself.
    static QStringList sweepCandidates(const QStringList& localAddresses);
    // a.b.c.255 for every local a.b.c.d.
    static QStringList broadcastTargets(const QStringList& localAddresses);

private:
    static std::optional<QStringList> _quad(const QString& address);
};

}  // namespace corvane::services
