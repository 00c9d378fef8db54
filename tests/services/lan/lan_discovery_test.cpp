/*
 * Checks how peers on the local network are found, from the parts up to the whole. Beacon parsing,
 * the peer table and the choice of interfaces are tested on values handed in, without sockets. The
 * last two tests then run a LanTransport over UDP on loopback: a valid beacon reaching its port
 * must end as an entry in peers() and a discoveredPeers signal, and its own beacon must reach the
 * broadcast address. Time is mostly a fixed date moved by hand, so ageing needs no waiting.
 */
#include "services/lan/lan_beacon.h"
#include "services/lan/lan_interfaces.h"
#include "services/lan/lan_peer_table.h"
#include "services/lan/lan_test_support.h"
#include "services/lan/lan_transport.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUdpSocket>

using corvane::services::LanBeacon;
using corvane::services::LanInterface;
using corvane::services::LanInterfaces;
using corvane::services::LanPeer;
using corvane::services::LanPeerTable;
using corvane::services::LanTransport;
using corvane::testing::LanLog;

namespace {

const QString kDiscoveryAccount = QStringLiteral("acct-1");
const QString kOwnDevice = QStringLiteral("dev-own");

// A beacon is four magic bytes, one version byte and then the text account|device|port. Passing
// another version gives a datagram that is well formed apart from that byte.
QByteArray beaconBytes(const QByteArray& text, char version = 1) {
    return QByteArrayLiteral("CVLB") + QByteArray(1, version) + text;
}

TEST(LanBeaconTest, HostileAndValidDatagrams) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    // An empty deviceId means the datagram must be refused; otherwise it is the id the parsed peer
    // must carry.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> deviceId;
    };
    // The explicit lengths 15 and 7 keep the NUL bytes, where a plain C string would end early.
    // The overlong case has three proper parts, so its size is what gets it refused; the port text
    // itself is not checked, as the last case shows.
    const QList<Case> cases = {
        {"empty", QByteArray(), std::nullopt},
        {"four bytes", QByteArrayLiteral("CVLB"), std::nullopt},
        {"version 2", beaconBytes("acct-1|dev-2|49374", 2), std::nullopt},
        {"wrong magic", QByteArrayLiteral("CVLX") + QByteArray(1, 1) + "acct-1|dev-2|49374", std::nullopt},
        {"two parts", beaconBytes("acct-1|dev-2"), std::nullopt},
        {"four parts", beaconBytes("acct-1|dev-2|49374|x"), std::nullopt},
        {"other account", beaconBytes("acct-2|dev-2|49374"), std::nullopt},
        {"own beacon", beaconBytes("acct-1|dev-own|49374"), std::nullopt},
        {"empty device", beaconBytes("acct-1||49374"), std::nullopt},
        {"nul bytes", beaconBytes(QByteArray("acct-1\0|dev-2|1", 15)), std::nullopt},
        {"overlong", beaconBytes("acct-1|dev-2|" + QByteArray(600, '9')), std::nullopt},
        {"binary noise", beaconBytes(QByteArray("\xff\xfe|\x80\x81|\x00", 7)), std::nullopt},
        {"valid", beaconBytes("acct-1|dev-2|49374"), QStringLiteral("dev-2")},
        {"port not read", beaconBytes("acct-1|dev-3|not-a-port"), QStringLiteral("dev-3")},
    };
    for (const Case& c : cases) {
        const auto peer = LanBeacon::parse(c.bytes, QStringLiteral("127.0.0.9"), at, kDiscoveryAccount, kOwnDevice);
        // Stops at the first mismatch, so the dereferences below run only when both sides hold a
        // value.
        ASSERT_EQ(peer.has_value(), c.deviceId.has_value()) << c.name;
        if (!peer) continue;
        EXPECT_EQ(peer->deviceId, c.deviceId) << c.name;
        // The address comes from the caller, who knows the datagram's sender; the beacon text does
        // not carry one.
        EXPECT_EQ(peer->address, QStringLiteral("127.0.0.9"));
        EXPECT_EQ(peer->seenAt, at);
    }
    // With no account signed in nothing is a peer, not even a beacon naming the empty account.
    EXPECT_FALSE(LanBeacon::parse(beaconBytes("|dev-2|1"), QStringLiteral("127.0.0.9"), at, QString(), kOwnDevice));
}

TEST(LanBeaconTest, RandomBytesNeverMakeAPeer) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(20261214);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    for (int i = 0; i < 5000; ++i) {
        // Lengths run from 0 to 63, so empty input occurs too. The bytes start uninitialized
        // because the next line sets each one.
        QByteArray bytes(int(random.bounded(64)), Qt::Uninitialized);
        for (char& c : bytes) c = char(random.bounded(256));
        // Half of them carry the right header, so the text rules are reached too.
        if (i % 2 == 0) bytes = beaconBytes(bytes);
        EXPECT_FALSE(LanBeacon::parse(bytes, QStringLiteral("127.0.0.9"), at, kDiscoveryAccount, kOwnDevice));
    }
}

TEST(LanBeaconTest, PayloadRoundTripsThroughParse) {
    const QByteArray payload = LanBeacon::payload(kDiscoveryAccount, QStringLiteral("dev-2"), 49374);
    // Compared with bytes put together by hand, so a change made to both payload and parse cannot
    // hide behind a successful round trip.
    EXPECT_EQ(payload, beaconBytes("acct-1|dev-2|49374"));
    // The beacon names dev-2 while the parsing side is dev-own; with equal ids it would be dropped
    // as the device's own.
    const auto peer = LanBeacon::parse(payload, QStringLiteral("127.0.0.2"), QDateTime::currentDateTime(),
                                       kDiscoveryAccount, kOwnDevice);
    ASSERT_TRUE(peer);
    EXPECT_EQ(*peer->deviceId, QStringLiteral("dev-2"));
}

TEST(LanPeerTableTest, AgesOutAfterSixtySecondsUnlessLive) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    LanPeerTable table;
    // The three entries straddle the limit: 61 seconds old goes, exactly 60 stays, and 300 stays
    // only because its address is passed to ageOut as live.
    table.seen({QStringLiteral("127.0.0.2"), QStringLiteral("dev-2"), now.addSecs(-61)});
    table.seen({QStringLiteral("127.0.0.3"), std::nullopt, now.addSecs(-60)});
    table.seen({QStringLiteral("127.0.0.4"), std::nullopt, now.addSecs(-300)});
    EXPECT_TRUE(table.ageOut(now, {QStringLiteral("127.0.0.4")}));
    ASSERT_EQ(table.peers().size(), 2);
    EXPECT_EQ(table.peers()[0].address, QStringLiteral("127.0.0.3"));
    EXPECT_EQ(table.peers()[1].address, QStringLiteral("127.0.0.4"));
    EXPECT_FALSE(table.ageOut(now, {QStringLiteral("127.0.0.4")}));
}

TEST(LanPeerTableTest, KeepsTheDeviceIdOfABeaconAndIsBounded) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    LanPeerTable table;
    // Three sightings of one address must share one entry. The last has no device id: it moves
    // seenAt forward but must not wipe the id learned from the second.
    table.seen({QStringLiteral("127.0.0.2"), std::nullopt, now});
    table.seen({QStringLiteral("127.0.0.2"), QStringLiteral("dev-2"), now.addSecs(1)});
    table.seen({QStringLiteral("127.0.0.2"), std::nullopt, now.addSecs(2)});
    ASSERT_EQ(table.peers().size(), 1);
    EXPECT_EQ(table.peers()[0].deviceId, QStringLiteral("dev-2"));
    EXPECT_EQ(table.peers()[0].seenAt, now.addSecs(2));
    for (int i = 0; i < LanPeerTable::kMaxPeers + 10; ++i) table.seen({QString::number(i), std::nullopt, now});
    EXPECT_EQ(table.peers().size(), LanPeerTable::kMaxPeers);
}

TEST(LanInterfacesTest, DefaultRouteFromRouteText) {
    // This is the layout of Linux's /proc/net/route, where an all-zero destination marks the
    // default route. docker0 has another destination, the short row lacks columns, and eth0 has
    // leading blanks that must be trimmed. wlan0 is a default route too, but eth0 both comes first
    // and has the lower metric, so the test does not settle which of the two decides.
    const QString table = QStringLiteral(
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
        "docker0\t0011A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"
        "short 00000000\n"
        "  eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\n"
        "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\n");
    EXPECT_EQ(LanInterfaces::defaultRouteInterface(table), QStringLiteral("eth0"));
    EXPECT_FALSE(LanInterfaces::defaultRouteInterface(std::nullopt));
    // The zeros stand in the first column here, not in the destination column, so they do not name
    // a default route.
    EXPECT_FALSE(LanInterfaces::defaultRouteInterface(QStringLiteral("00000000 eth0 x y\n")));
    EXPECT_FALSE(LanInterfaces::defaultRouteInterface(QStringLiteral("header\n\n\x01\x02 garbage")));
}

TEST(LanInterfacesTest, VirtualAdaptersAndChoice) {
    EXPECT_EQ(LanInterfaces::sweepableAdapterNames({QStringLiteral("utun3"), QStringLiteral("en0")}),
              QStringList{QStringLiteral("en0")});
    // The mixed case matters: a case-sensitive filter would drop br-1234 alone and return the
    // other two. Since all three count as virtual, the filter would leave nothing, and the full
    // list comes back instead.
    const QStringList allVirtual = {QStringLiteral("Docker0"), QStringLiteral("br-1234"), QStringLiteral("AWDL0")};
    EXPECT_EQ(LanInterfaces::sweepableAdapterNames(allVirtual), allVirtual);

    // docker0 is listed first, so getting eth0 below comes from the name filter and not from the
    // order.
    const QList<LanInterface> listed = {{QStringLiteral("docker0"), {QStringLiteral("172.17.0.1")}},
                                        {QStringLiteral("eth0"), {QStringLiteral("192.168.1.20")}}};
    const auto none = LanInterfaces::choose(listed, std::nullopt);
    ASSERT_EQ(none.interfaces.size(), 1);
    EXPECT_EQ(none.interfaces[0].name, QStringLiteral("eth0"));
    EXPECT_EQ(none.line,
              QStringLiteral("no default route found; sweeping 1 of 2 interfaces (virtual adapters filtered)"));
    // A default route that matches a listed interface wins over the filter, even when the
    // interface is a virtual one.
    const auto routed = LanInterfaces::choose(listed, QStringLiteral("docker0"));
    ASSERT_EQ(routed.interfaces.size(), 1);
    EXPECT_EQ(routed.line, QStringLiteral("default route -> docker0 [172.17.0.1]"));
    // wg0 is not listed, so the choice falls back to the filtered list as if there were no route,
    // but the log line still names the interface that was not found.
    const auto unmatched = LanInterfaces::choose(listed, QStringLiteral("wg0"));
    EXPECT_EQ(unmatched.interfaces.size(), 1);
    EXPECT_EQ(unmatched.line, QStringLiteral("default route names \"wg0\" but no IPv4 interface matches; sweeping 1 "
                                             "of 2 (virtual adapters filtered)"));
}

TEST(LanInterfacesTest, SweepCandidatesAndTargetsAreSlash24) {
    // Hosts .1 to .254 make 254 addresses; leaving out the machine's own .20 gives 253. The
    // network address .0 and the broadcast address .255 are not candidates.
    const QStringList candidates = LanInterfaces::sweepCandidates({QStringLiteral("192.168.1.20")});
    ASSERT_EQ(candidates.size(), 253);
    EXPECT_EQ(candidates.first(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(candidates.last(), QStringLiteral("192.168.1.254"));
    EXPECT_FALSE(candidates.contains(QStringLiteral("192.168.1.20")));
    // The malformed entry is skipped without spoiling the valid one beside it.
    EXPECT_EQ(LanInterfaces::broadcastTargets({QStringLiteral("192.168.1.20"), QStringLiteral("not.an.address")}),
              QStringList{QStringLiteral("192.168.1.255")});
    EXPECT_TRUE(LanInterfaces::sweepCandidates({QStringLiteral("fe80::1"), QStringLiteral("1.2.3")}).isEmpty());
}

LanTransport::Hooks hooksFor(const QString& deviceId) {
    LanTransport::Hooks hooks;
    // The account is a callback, so the transport can ask for the current one when it needs it,
    // while the device id is a fixed value.
    hooks.accountIdNow = [] { return kDiscoveryAccount; };
    hooks.deviceId = deviceId;
    return hooks;
}

TEST(LanDiscoveryTest, BeaconOverLoopbackRecordsThePeerAndAgesItOut) {
    const int port = corvane::testing::freeLoopbackPort({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")});
    ASSERT_NE(port, 0);
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    auto options = corvane::testing::loopbackOptions(QStringLiteral("127.0.0.2"), port);
    // The clock reads the local variable by reference, so moving now moves the transport's time.
    // The variable is declared before the transport and therefore outlives it.
    options.clock = [&now] { return now; };
    auto transport = LanTransport::maybeCreate(hooksFor(QStringLiteral("dev-2")), options);
    transport->startBeacon();
    // Before useRealSweep a transport does not beacon.
    EXPECT_TRUE(transport->broadcastTargets().isEmpty());

    // The spy is attached before anything is sent, so no signal can slip by uncounted.
    QSignalSpy discovered(transport.get(), &LanTransport::discoveredPeers);
    QUdpSocket other;
    // Port 0 lets the system pick the sending port; the peer is recorded by its address,
    // 127.0.0.3.
    ASSERT_TRUE(other.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    // An unknown version and an oversized datagram go out ahead of the valid beacon, so the single
    // signal and single peer below also show that both were ignored.
    other.writeDatagram(QByteArrayLiteral("CVLB\x02junk"), QHostAddress(QStringLiteral("127.0.0.2")), quint16(port));
    other.writeDatagram(QByteArray(3000, '\xff'), QHostAddress(QStringLiteral("127.0.0.2")), quint16(port));
    other.writeDatagram(LanBeacon::payload(kDiscoveryAccount, QStringLiteral("dev-3"), port),
                        QHostAddress(QStringLiteral("127.0.0.2")), quint16(port));
    ASSERT_TRUE(corvane::testing::waitForCount(discovered, 1));
    ASSERT_EQ(discovered.size(), 1);
    ASSERT_EQ(transport->peers().size(), 1);
    EXPECT_EQ(transport->peers()[0].address, QStringLiteral("127.0.0.3"));
    EXPECT_EQ(transport->peers()[0].deviceId, QStringLiteral("dev-3"));

    // Ageing runs as part of sendBeacon, even with no broadcast targets. At exactly 60 seconds the
    // peer is still there; one second more removes it.
    now = now.addSecs(60);
    transport->sendBeacon();
    EXPECT_EQ(transport->peers().size(), 1);
    now = now.addSecs(1);
    transport->sendBeacon();
    EXPECT_TRUE(transport->peers().isEmpty());
    // Disposal is awaited while the transport and the clock variable it reads still exist.
    corvane::testing::awaitTask(transport->dispose());
}

TEST(LanDiscoveryTest, RealSweepBeaconsToTheSlash24TargetOnce) {
    const int port = corvane::testing::freeLoopbackPort({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.255")});
    ASSERT_NE(port, 0);
    LanLog log;
    auto transport = LanTransport::maybeCreate(hooksFor(QStringLiteral("dev-2")),
                                               corvane::testing::loopbackOptions(QStringLiteral("127.0.0.2"), port));
    QUdpSocket listener;
    // Bound before beaconing starts, since a UDP datagram sent to an unbound port is lost.
    ASSERT_TRUE(listener.bind(QHostAddress(QStringLiteral("127.0.0.255")), quint16(port)));
    transport->startBeacon();
    transport->useRealSweep();
    EXPECT_EQ(transport->broadcastTargets(), QStringList{QStringLiteral("127.0.0.255")});
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return listener.hasPendingDatagrams(); }));
    const QByteArray datagram = listener.receiveDatagram().data();
    EXPECT_EQ(datagram, LanBeacon::payload(kDiscoveryAccount, QStringLiteral("dev-2"), port));
    // A second round with unchanged targets must not log again: both counts below have to stay at
    // 1.
    transport->beaconTick();
    EXPECT_EQ(log.count(QStringLiteral("[LanTransport] beacon targets: [127.0.0.255]")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[LanTransport] no default route found; sweeping 1 of 1 interfaces (virtual "
                                       "adapters filtered)")),
              1);
    corvane::testing::awaitTask(transport->dispose());
}

}  // namespace
