/*
 * Runs whole LAN transports against each other, or against plain sockets, on loopback addresses.
 * Each `Node` joins a key ring, a delivery coordinator and a transport: pages go out through the
 * coordinator to the transport, and arrivals come back to a coordinator that sorts out repeats. A
 * sweep or a beacon starts a dial, the accepting side sends a challenge, and frames sealed for
 * that challenge follow on the dialler's connection. Traffic both ways therefore needs two
 * connections, which `pair` sets up. The outcomes are read from the transports' counters and the
 * captured log, mostly by waiting, since the event loop of one thread serves all sides.
 */
#include "services/lan/lan_transport.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/session_hooks.h"
#include "services/delivery/signal_fixtures.h"
#include "services/lan/lan_beacon.h"
#include "services/lan/lan_test_support.h"
#include "support/await_task.h"
#include "support/coordinator_arrivals.h"
#include "support/manual_timer_source.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using corvane::models::NotifySignalAcknowledged;
using corvane::models::NotifySignalBroadcasted;
using corvane::services::DeliveryCoordinator;
using corvane::services::LanArrivals;
using corvane::services::LanCrypto;
using corvane::services::LanFrame;
using corvane::services::LanFrameReader;
using corvane::services::LanKey;
using corvane::services::LanSender;
using corvane::services::LanTransport;
using corvane::services::SessionHookState;
using corvane::testing::CoordinatorArrivals;
using corvane::testing::lanKey;
using corvane::testing::LanLog;
using corvane::testing::LanTestKeys;

namespace {

// Used by the hooks, the pages, the acknowledgements and the beacons alike, so all traffic here
// belongs to one account.
const QString kTransportAccount = QStringLiteral("acct-1");

// Takes the shared fixture page and puts it under this account. A given message replaces the
// fixture's own, which the size tests use to build frames of a chosen bulk.
NotifySignalBroadcasted accountPage(const QString& id, const QString& message = {}) {
    auto fields = corvane::testing::page(id, {QStringLiteral("c1")}).fields();
    fields.originAccountId = kTransportAccount;
    if (!message.isEmpty()) fields.message = message;
    return NotifySignalBroadcasted(fields, id);
}

NotifySignalAcknowledged accountAck(const QString& id) {
    auto fields = corvane::testing::ack(id, QStringLiteral("Desk")).fields();
    fields.originAccountId = kTransportAccount;
    return NotifySignalAcknowledged(fields, QStringLiteral("Desk"));
}

using corvane::testing::waitUntil;

// One computer: its keys, its delivery coordinator and its transport.
struct Node {
    // Also the label under which the other side sees this node's connections, which is how the
    // tests tell nodes apart on one port.
    QString address;
    // The transport's hooks point into this object and look at the list on each call, so a key
    // appended during a test counts from the next frame on.
    LanTestKeys keys;
    DeliveryCoordinator coordinator;
    std::unique_ptr<LanTransport> transport;
    // Ids the coordinator let through. A repeat does not show here but in its `duplicates` and
    // `duplicateAcks`, so a test can check both copies of a frame.
    QStringList pages;
    QStringList acks;

    // Its arrivals go to its own coordinator unless `arrivals` is given.
    Node(QString at, QList<LanKey> ring, int port, const std::function<void(LanTransport::Options&)>& tweak = {},
         std::shared_ptr<LanArrivals> arrivals = {})
        : address(std::move(at)) {
        keys.ring = std::move(ring);
        LanTransport::Hooks hooks;
        hooks.accountIdNow = [] { return kTransportAccount; };
        // By default arrivals end at this node's coordinator. With `arrivals` given, that
        // coordinator hears nothing from the network and `pages` and `acks` stay empty.
        hooks.arrivals = arrivals ? std::move(arrivals) : std::make_shared<CoordinatorArrivals>(&coordinator);
        hooks.deviceId = QStringLiteral("dev-") + address;
        hooks.emergencyChannelIdNow = [] { return std::optional<QString>(); };
        hooks.keyFor = keys.lookup();
        hooks.selectionNow = [] { return QSet<QString>{QStringLiteral("c1")}; };
        hooks.sendKeys = keys.sendKeys();
        auto options = corvane::testing::loopbackOptions(address, port);
        // Runs after the loopback defaults are set and before the transport is created, so a
        // test's values win and are in force from the start.
        if (tweak) tweak(options);
        transport = LanTransport::maybeCreate(std::move(hooks), options);
        LanTransport* t = transport.get();
        // The coordinator keeps a plain pointer to the transport. That holds because the transport
        // is not replaced during the life of the node; after `dispose` the pointer is still valid
        // and a send answers 0.
        coordinator.onSendToPeers = [t](const NotifySignalBroadcasted& p) { t->sendToPeers(p); };
        coordinator.onSendAckToPeers = [t](const NotifySignalAcknowledged& a) { t->sendAckToPeers(a); };
        QObject::connect(&coordinator, &DeliveryCoordinator::pages,
                         [this](const NotifySignalBroadcasted& p) { pages.append(p.signalId()); });
        QObject::connect(&coordinator, &DeliveryCoordinator::acks,
                         [this](const NotifySignalAcknowledged& a) { acks.append(a.signalId()); });
        // Listening comes first, so the port a beacon announces already takes connections when
        // another node dials it.
        transport->listen();
        transport->startBeacon();
    }
    // Disposing runs in the destructor body, while the coordinator, the keys and the lists still
    // exist. Left to the destruction of the members, the lists would go before the transport.
    ~Node() {
        if (transport) corvane::testing::awaitTask(transport->dispose());
    }
    // Tells whether the other address has dialled this node. `senderFor` answers the opposite
    // direction, so a two-way link needs both.
    bool inboundFrom(const QString& label) const {
        for (const auto* connection : transport->inbound())
            if (connection->label() == label) return true;
        return false;
    }
    // Sweeps this node's /24 on loopback, as the start does.
    int sweep() {
        // Returns the number of connected addresses, not of dials. The sweep covers the 254 hosts
        // of the /24 without the node itself, which is the 253 candidates in the log lines below.
        transport->useRealSweep();
        corvane::testing::awaitTask(transport->activate());
        return int(transport->connectedAddresses().size());
    }
    // Tells `other` of this node with a beacon from this node's address.
    void beaconTo(const Node& other, int port) const {
        // A socket of its own, bound to this node's address with a port left to the system. The
        // receiver takes the address to dial from the datagram's source, so without the bind the
        // beacon could name the wrong node.
        QUdpSocket socket;
        socket.bind(QHostAddress(address), 0);
        socket.writeDatagram(transport->beaconPayload(), QHostAddress(other.address), quint16(port));
    }
};

class LanTransportTest : public ::testing::Test {
protected:
    // All nodes share one port and differ by address, so it has to be free on several addresses at
    // once. The helper answers 0 when it found none.
    void SetUp() override {
        port = corvane::testing::freeLoopbackPort({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                                                   QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.6")});
        ASSERT_NE(port, 0);
    }
    // a dials b by its sweep, b dials a on hearing a's beacon.
    static void pair(Node& a, Node& b, int port) {
        // Both nodes must be listening already. The sweep gives a its sender to b; the beacon then
        // makes b dial back. The four conditions are separate because a dialler can have its
        // sender before the other side has registered the connection.
        a.sweep();
        a.beaconTo(b, port);
        ASSERT_TRUE(waitUntil([&] {
            return a.transport->senderFor(b.address) && b.transport->senderFor(a.address) && a.inboundFrom(b.address) &&
                   b.inboundFrom(a.address);
        }));
    }

    int port = 0;
    // Belongs to the fixture, so it is there before the first node and still catches the lines
    // written while the nodes of the test body are destroyed.
    LanLog log;
};

TEST_F(LanTransportTest, TwoTransportsExchangePagesAndAcksExactlyOnceUnderTwoKeys) {
    // A page is sealed once for each key, so with two keys every page and acknowledgement arrives
    // twice.
    const QList<LanKey> ring{lanKey(1, 'a'), lanKey(5, 'e')};
    Node a(QStringLiteral("127.0.0.2"), ring, port);
    Node b(QStringLiteral("127.0.0.3"), ring, port);
    pair(a, b, port);
    EXPECT_TRUE(a.transport->peers().size() >= 1);

    a.coordinator.sendToPeers(accountPage(QStringLiteral("p-from-a")));
    // The first copy is delivered and the second counted, so one duplicate proves that both frames
    // arrived and opened.
    ASSERT_TRUE(waitUntil([&] { return b.coordinator.duplicates() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return b.pages.size() == 1; }));
    EXPECT_EQ(b.pages, QStringList{QStringLiteral("p-from-a")});
    // `peers` counts computers, not frames: one peer got two frames here. The keys are named in
    // send order, the higher id first.
    EXPECT_TRUE(log.has(QStringLiteral("[send] transport=lan signalId=p-from-a channels=[c1] peers=1 keys=5,1")));

    b.coordinator.sendToPeers(accountPage(QStringLiteral("p-from-b")));
    b.coordinator.sendAckToPeers(accountAck(QStringLiteral("p-from-a")));
    a.coordinator.sendAckToPeers(accountAck(QStringLiteral("p-from-b")));
    // Each of the three messages makes two copies: a gets the page p-from-b and the
    // acknowledgement p-from-a, b gets the acknowledgement p-from-b. One copy of each is passed on
    // and one is counted as a repeat.
    ASSERT_TRUE(waitUntil([&] {
        return a.pages.size() == 1 && a.acks.size() == 1 && b.acks.size() == 1 && a.coordinator.duplicateAcks() == 1 &&
               b.coordinator.duplicateAcks() == 1 && a.coordinator.duplicates() == 1;
    }));
    // A last page travels the same ways behind them: once both its copies are in, a third copy
    // of anything before it would have landed.
    b.coordinator.sendToPeers(accountPage(QStringLiteral("p-last")));
    // Two duplicates are one from p-from-b and one from p-last.
    ASSERT_TRUE(waitUntil([&] { return a.coordinator.duplicates() == 2 && a.pages.size() == 2; }));
    EXPECT_EQ(a.pages, (QStringList{QStringLiteral("p-from-b"), QStringLiteral("p-last")}));
    EXPECT_EQ(a.acks, QStringList{QStringLiteral("p-from-a")});
    EXPECT_EQ(b.acks, QStringList{QStringLiteral("p-from-b")});
    EXPECT_EQ(b.pages.size(), 1);
    EXPECT_TRUE(log.has(QStringLiteral("[send] transport=lan kind=ack signalId=p-from-a peers=1")));
    EXPECT_TRUE(log.has(QStringLiteral("[arrival] transport=lan outcome=ack signalId=p-from-b")));
    EXPECT_FALSE(a.transport->inboundNeverAccepted());
    EXPECT_TRUE(a.transport->untrustedAddresses().isEmpty());

    // Nothing secret or private reaches a line.
    for (const QString& line : log.lines()) {
        // Looks for the key bytes in hex, for a run of the raw fill of key 1, and for the text the
        // fixture puts into its pages.
        for (const LanKey& key : ring) EXPECT_FALSE(line.contains(QString::fromLatin1(key.material().toHex())));
        EXPECT_FALSE(line.contains(QStringLiteral("aaaaaaaa")));
        EXPECT_FALSE(line.contains(QStringLiteral("Page p-from"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Room 1"))) << line.toStdString();
    }
}

// The intruder uses the same key id with other bytes. Its frames therefore find a key and fail to
// open, which counts as an authentication failure; an id nobody holds is handled differently, as
// the next test shows.
TEST_F(LanTransportTest, WrongKeyIsRefusedAndCountedUntrusted) {
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port);
    Node b(QStringLiteral("127.0.0.3"), {lanKey(1, 'a')}, port);
    pair(a, b, port);
    Node intruder(QStringLiteral("127.0.0.4"), {lanKey(1, 'z')}, port);
    // The sweep succeeds in spite of the wrong key, because connecting asks for no proof: the
    // dialler reads a challenge and may then stay silent.
    intruder.sweep();
    ASSERT_TRUE(waitUntil(
        [&] { return intruder.transport->senderFor(a.address) && intruder.transport->senderFor(b.address); }));
    // Its first frame is what gives it away: nobody here can open it.
    EXPECT_EQ(intruder.transport->sendToPeers(accountPage(QStringLiteral("forged-1"))), 2);
    ASSERT_TRUE(waitUntil([&] {
        return a.transport->untrustedAddresses().contains(intruder.address) &&
               b.transport->untrustedAddresses().contains(intruder.address);
    }));
    // One failure and not more, since the first frame that does not open closes the connection.
    EXPECT_EQ(a.transport->authFailures(intruder.address), 1);
    EXPECT_TRUE(log.has(QStringLiteral("[LanTransport] closing: LanCloseReason.authenticationFailed")));
    EXPECT_TRUE(
        log.has(QStringLiteral("[LanTransport] AUTH FAILURE from 127.0.0.4 (count=1). A peer that connects "
                               "and cannot decrypt is the §11.8 key split, not an absent peer.")));
    // The refused side learns of it by the closed connection; its senders vanish and the next page
    // reaches 0 peers.
    ASSERT_TRUE(waitUntil(
        [&] { return !intruder.transport->senderFor(a.address) && !intruder.transport->senderFor(b.address); }));
    EXPECT_EQ(intruder.transport->sendToPeers(accountPage(QStringLiteral("forged"))), 0);
    // Counts only grow.
    corvane::testing::awaitTask(intruder.transport->activate());
    ASSERT_TRUE(waitUntil([&] { return intruder.transport->senderFor(a.address) != nullptr; }));
    intruder.transport->sendToPeers(accountPage(QStringLiteral("forged-2")));
    ASSERT_TRUE(waitUntil([&] { return a.transport->authFailures(intruder.address) == 2; }));
    EXPECT_TRUE(
        log.has(QStringLiteral("[LanTransport] AUTH FAILURE from 127.0.0.4 (count=2). A peer that connects "
                               "and cannot decrypt is the §11.8 key split, not an absent peer.")));

    // The two nodes with the right key are not affected by the refusals and still trust each
    // other.
    b.coordinator.sendToPeers(accountPage(QStringLiteral("p1")));
    ASSERT_TRUE(waitUntil([&] { return a.pages.size() == 1; }));
    EXPECT_EQ(a.pages, QStringList{QStringLiteral("p1")});
    EXPECT_FALSE(a.transport->untrustedAddresses().contains(b.address));
}

TEST_F(LanTransportTest, PeerHoldingOnlyKeyOneDropsTheNewerKeyAndNotesTheGap) {
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a'), lanKey(5, 'e')}, port);
    Node b(QStringLiteral("127.0.0.3"), {lanKey(1, 'a')}, port);
    pair(a, b, port);
    // The count is compared with this starting value, so drops from the pairing would not disturb
    // the check.
    const int dropsBefore = b.transport->unknownKeyDrops();
    log.clear();
    // The answer is 1 peer although two frames were written, one under key 5 and one under key 1.
    EXPECT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("p1"))), 1);
    ASSERT_TRUE(waitUntil([&] { return b.pages.size() == 1; }));
    // The key 5 frame goes first with counter 1 and is dropped unopened. The key 1 frame follows
    // with counter 2, so b delivers the page and notes a gap of one. The connection stays open,
    // unlike after a frame that fails to open.
    EXPECT_EQ(b.transport->unknownKeyDrops() - dropsBefore, 1);
    EXPECT_EQ(log.count(QStringLiteral("[LanConnection] 127.0.0.2: dropped frame: LanOpenFailure.unknownKeyId")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[LanConnection] 127.0.0.2: COUNTER GAP: expected ")), 1);

    // A key issued while running is used at once, without a restart.
    b.keys.ring.append(lanKey(5, 'e'));
    log.clear();
    EXPECT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("p2"))), 1);
    // Now both frames open: one delivers p2 and the other counts as the first duplicate.
    ASSERT_TRUE(waitUntil([&] { return b.pages.size() == 2 && b.coordinator.duplicates() == 1; }));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[LanConnection] 127.0.0.2: dropped frame")), 0);
}

TEST_F(LanTransportTest, QuietFloodIsBoundedByClosingTheOldestAndDeliveryGoesOn) {
    // Low limits make the flood overflow with few sockets: 16 connections without a valid frame in
    // all, 8 of them from one address.
    const auto smallCaps = [](LanTransport::Options& o) {
        o.maxUnauthenticatedInbound = 16;
        o.maxUnauthenticatedPerAddress = 8;
    };
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port, smallCaps);
    // Keeps the sockets open. Destroying one would close its connection and lower the counts
    // without the cap having acted.
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    const auto floodFrom = [&](const char* from, int n) {
        for (int i = 0; i < n; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            // The source address decides which per-address limit a connection falls under, so each
            // batch is bound to its own.
            socket->bind(QHostAddress(QString::fromLatin1(from)), 0);
            socket->connectToHost(QHostAddress(a.address), quint16(port));
            flood.push_back(std::move(socket));
        }
    };
    for (const char* from : {"127.0.0.5", "127.0.0.6", "127.0.0.7"}) floodFrom(from, 30);
    // Three addresses with 30 connections each. All 90 are accepted and 16 may stay, so 90 - 16 =
    // 74 are closed to make room.
    ASSERT_TRUE(waitUntil([&] { return a.transport->acceptedCount() == 90; }));
    EXPECT_EQ(a.transport->inboundCount(), 16);
    EXPECT_EQ(a.transport->closedQuietInbound(), 74);
    EXPECT_TRUE(
        log.has(QStringLiteral("[LanTransport] closing quiet inbound connection from 127.0.0.5: too many "
                               "connections without a valid frame (closed=1)")));

    Node b(QStringLiteral("127.0.0.3"), {lanKey(1, 'a')}, port, smallCaps);
    pair(a, b, port);
    // Besides testing delivery, this page gives a its first valid frame from b, which takes b's
    // connection out of the cap. It has to arrive before the second flood.
    b.coordinator.sendToPeers(accountPage(QStringLiteral("p-b")));
    a.coordinator.sendToPeers(accountPage(QStringLiteral("p-a")));
    ASSERT_TRUE(waitUntil([&] { return a.pages.size() == 1 && b.pages.size() == 1; }));

    // A connection that has shown a valid frame is outside the cap: more flood leaves it be.
    floodFrom("127.0.0.5", 20);
    // 90 from the first flood, 1 from b's dial and 20 from the second flood.
    ASSERT_TRUE(waitUntil([&] { return a.transport->acceptedCount() == 111; }));
    EXPECT_TRUE(a.inboundFrom(b.address));
    // Being closed for silence is not an authentication failure, so no flooding address is marked
    // untrusted.
    EXPECT_TRUE(a.transport->untrustedAddresses().isEmpty());
    b.coordinator.sendToPeers(accountPage(QStringLiteral("p-b2")));
    ASSERT_TRUE(waitUntil([&] { return a.pages.size() == 2; }));
}

// A dialler that does only what the protocol says: it reads the challenge, then
// writes nothing until it has a page, however long that takes.
TEST_F(LanTransportTest, QuietDiallerIsNeverTimedOutAndDeliversItsLaterPage) {
    // Time passes on this source just when the test advances it, so a time-out the transport had
    // set would fire at a known point and not by chance.
    auto timers = std::make_shared<corvane::testing::ManualTimerSource>();
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port, [&](LanTransport::Options& o) { o.timers = timers; });
    // The timers a running node has anyway. The same number after the connection was accepted
    // shows that no timer was started for the silent dialler.
    const int scheduled = timers->activeCount();
    QTcpSocket dialler;
    dialler.bind(QHostAddress(QStringLiteral("127.0.0.5")), 0);
    dialler.connectToHost(QHostAddress(a.address), quint16(port));
    // The challenge is 16 bytes and may arrive in pieces, so the test waits for all of it before
    // reading.
    ASSERT_TRUE(waitUntil([&] { return dialler.bytesAvailable() >= 16; }));
    const QByteArray challenge = dialler.read(16);
    EXPECT_EQ(timers->activeCount(), scheduled);

    timers->advance(4000);
    // Lets the event loop run, so that a close caused by the advanced time would have taken effect
    // before the checks.
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_EQ(a.transport->inboundCount(), 1);
    EXPECT_EQ(dialler.state(), QAbstractSocket::ConnectedState);

    // Sealed for the challenge of this very connection and with counter 1, the first of a
    // connection. Another counter would be noted as a gap, and the last check wants no such line.
    const QByteArray frame = LanFrame::sealSignal(challenge, 1, lanKey(1, 'a'), accountPage(QStringLiteral("late")));
    // The stream has no message borders, so the reader needs the length in front of each frame.
    dialler.write(LanFrameReader::lengthPrefix(quint32(frame.size())) + frame);
    ASSERT_TRUE(waitUntil([&] { return a.pages.size() == 1; }));
    EXPECT_EQ(a.pages, QStringList{QStringLiteral("late")});
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[LanConnection]")), 0);
}

// A listener that does only what the protocol says: it writes a challenge and then
// opens every frame it reads; it must see pages and acknowledgements and nothing else.
TEST_F(LanTransportTest, ListenerSeesOnlyPagesAndAcknowledgements) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress(QStringLiteral("127.0.0.6")), quint16(port)));
    // A fixed challenge known to the test, which needs it again to open the frames the node seals
    // for it.
    const QByteArray challenge(16, '\x5a');
    LanFrameReader reader;
    QList<corvane::services::LanReceiveOutcome> outcomes;
    // Declared after the listener and so destroyed before it. The sockets are children of the
    // server, which would delete them too if it went first.
    std::vector<std::unique_ptr<QTcpSocket>> accepted;
    const LanKey key = lanKey(1, 'a');
    // Connected before the node sweeps, because the dial succeeds just when a challenge comes
    // back.
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = listener.nextPendingConnection()) {
            accepted.emplace_back(s);
            s->write(challenge);
            // The socket is captured by value, as the loop variable is gone when data arrives. One
            // chunk may hold several frames or a part of one; the reader returns the complete ones
            // and keeps the rest.
            QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
                for (const QByteArray& frame : reader.addChunk(s->readAll())) {
                    const auto opened = LanCrypto::open(challenge, frame, [&](int id) -> std::optional<LanKey> {
                        return id == key.keyId() ? std::optional<LanKey>(key) : std::nullopt;
                    });
                    ASSERT_TRUE(opened.ok());
                    outcomes.append(LanFrame::decodePlaintext(*opened.plaintext));
                }
            });
        }
    });
    Node a(QStringLiteral("127.0.0.2"), {key}, port);
    a.sweep();
    // No waiting is needed, since `sweep` returns after its dials have ended.
    ASSERT_TRUE(a.transport->senderFor(QStringLiteral("127.0.0.6")));
    EXPECT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("p1"))), 1);
    EXPECT_EQ(a.transport->sendAckToPeers(accountAck(QStringLiteral("p1"))), 1);
    // The stream keeps order, so anything written before the page would come first.
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() >= 2; }));
    // The page has counter 1 and the acknowledgement counter 2: both kinds share one sequence per
    // connection, and nothing was sent ahead of them.
    EXPECT_EQ(outcomes[0].status(), corvane::services::LanReceiveStatus::delivered);
    EXPECT_EQ(outcomes[0].counter(), 1);
    EXPECT_EQ(outcomes[1].status(), corvane::services::LanReceiveStatus::ackDelivered);
    EXPECT_EQ(outcomes[1].counter(), 2);
}

TEST_F(LanTransportTest, GarbageIsClosedAsNotAPeerOrOversized) {
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port);
    QTcpSocket http;
    http.bind(QHostAddress(QStringLiteral("127.0.0.5")), 0);
    http.connectToHost(QHostAddress(a.address), quint16(port));
    ASSERT_TRUE(waitUntil([&] { return http.state() == QAbstractSocket::ConnectedState; }));
    // The start of the request is read as a length prefix. The letters "GET " taken as a 32-bit
    // number exceed 500 million in either byte order, so the length is refused before any content
    // is read.
    http.write("GET / HTTP/1.1\r\n\r\n");
    QTcpSocket short_;
    short_.bind(QHostAddress(QStringLiteral("127.0.0.6")), 0);
    short_.connectToHost(QHostAddress(a.address), quint16(port));
    ASSERT_TRUE(waitUntil([&] { return short_.state() == QAbstractSocket::ConnectedState; }));
    // Here the length of 40 is acceptable and the content is not a frame, so the other reason is
    // logged.
    short_.write(LanFrameReader::lengthPrefix(40) + QByteArray(40, 'x'));
    // No inbound connections is also true before anything was accepted, so the accepted count is
    // needed to show that both came and went.
    ASSERT_TRUE(waitUntil([&] { return a.transport->inboundCount() == 0 && a.transport->acceptedCount() == 2; }));
    EXPECT_TRUE(log.has(QStringLiteral("[LanTransport] closing: LanCloseReason.oversizedFrame")));
    EXPECT_TRUE(log.has(QStringLiteral("[LanTransport] closing: LanCloseReason.notAPeer")));
    // Neither sender used a key at all, so neither counts as a failed peer.
    EXPECT_TRUE(a.transport->untrustedAddresses().isEmpty());
}

TEST_F(LanTransportTest, OversizedPageIsNotWrittenAndThePeerNotCounted) {
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port);
    Node b(QStringLiteral("127.0.0.3"), {lanKey(1, 'a')}, port);
    pair(a, b, port);
    // 70000 characters exceed what a frame may hold, while the 60000 used in a later test still
    // fit. The page is left out for every peer and the answer is 0, although the connection is up.
    EXPECT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("big"), QString(70000, QLatin1Char('x')))), 0);
    EXPECT_EQ(log.countStartingWith(
                  QStringLiteral("[LanTransport] frame too large for peers, not sent: signalId=big bytes=")),
              1);
    EXPECT_TRUE(log.has(QStringLiteral("[send] transport=lan signalId=big channels=[c1] peers=0 keys=1")));
    EXPECT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("small"))), 1);
    ASSERT_TRUE(waitUntil([&] { return b.pages.size() == 1; }));
    EXPECT_EQ(b.pages, QStringList{QStringLiteral("small")});
    // The refused page used up no counter: the small one arrives with counter 1 and leaves no gap.
    EXPECT_EQ(b.transport->inbound().first()->gaps(), 0);
    EXPECT_EQ(b.transport->inbound().first()->lastCounter(), 1);
}

TEST_F(LanTransportTest, InboundIsReplacedOnlyByANewcomerThatProvedAKey) {
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port);
    Node b(QStringLiteral("127.0.0.3"), {lanKey(1, 'a')}, port);
    pair(a, b, port);
    // A second connection from b's address that proves nothing replaces nothing.
    QTcpSocket idle;
    // Bound to b's address, so that a takes this for another connection from the same computer.
    idle.bind(QHostAddress(b.address), 0);
    idle.connectToHost(QHostAddress(a.address), quint16(port));
    // Both connections stay. If the newcomer won by merely connecting, anything able to use that
    // address could push out a working peer.
    ASSERT_TRUE(waitUntil([&] { return a.transport->inboundCount() == 2; }));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[LanTransport] replacing inbound connection")), 0);
    b.coordinator.sendToPeers(accountPage(QStringLiteral("still-here")));
    ASSERT_TRUE(waitUntil([&] { return a.pages.size() == 1; }));

    // One that reads its challenge and sends a frame that opens replaces both older ones.
    QTcpSocket proven;
    proven.bind(QHostAddress(b.address), 0);
    proven.connectToHost(QHostAddress(a.address), quint16(port));
    ASSERT_TRUE(waitUntil([&] { return proven.bytesAvailable() >= 16; }));
    const QByteArray challenge = proven.read(16);
    // A frame that opens under the shared key is the proof. It is an ordinary page too, so it is
    // delivered as the second one.
    const QByteArray frame = LanFrame::sealSignal(challenge, 1, lanKey(1, 'a'), accountPage(QStringLiteral("new")));
    proven.write(LanFrameReader::lengthPrefix(quint32(frame.size())) + frame);
    ASSERT_TRUE(waitUntil([&] { return a.transport->inboundCount() == 1 && a.pages.size() == 2; }));
    // One line for each connection that gave way, which leaves the proven one alone.
    EXPECT_EQ(log.count(QStringLiteral("[LanTransport] replacing inbound connection from 127.0.0.3")), 2);
}

TEST_F(LanTransportTest, PeerThatStopsReadingIsDropped) {
    QTcpServer stalled;
    ASSERT_TRUE(stalled.listen(QHostAddress(QStringLiteral("127.0.0.6")), quint16(port)));
    std::vector<QTcpSocket*> accepted;
    QObject::connect(&stalled, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = stalled.nextPendingConnection()) {
            // With one byte of buffer and nobody reading, the system's buffers fill up and the
            // node's writes pile up on its own side.
            s->setReadBufferSize(1);  // stops reading from the system
            s->write(QByteArray(16, '\x07'));
            accepted.push_back(s);
        }
    });
    // The limit on unsent bytes is low, so the drop comes after few pages once the system's
    // buffers are full.
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port,
           [](LanTransport::Options& o) { o.maxUnsentBytes = 64 * 1024; });
    a.sweep();
    ASSERT_TRUE(a.transport->senderFor(QStringLiteral("127.0.0.6")));
    // It reaches a peer that never reached it.
    EXPECT_TRUE(a.transport->inboundNeverAccepted());
    // Large enough to fill the buffers quickly and still within the frame size, or nothing would
    // be written at all.
    const NotifySignalBroadcasted big = accountPage(QStringLiteral("bulk"), QString(60000, QLatin1Char('y')));
    // Ends as soon as the sender is gone. The bound of 2000 pages, about 120 MB, keeps the test
    // from running on if the drop does not come.
    for (int i = 0; i < 2000 && a.transport->senderFor(QStringLiteral("127.0.0.6")); ++i) a.transport->sendToPeers(big);
    EXPECT_FALSE(a.transport->senderFor(QStringLiteral("127.0.0.6")));
    EXPECT_TRUE(log.has(QStringLiteral("[LanTransport] sweep done: candidates=253 dialled=253 skipped=0 found=1")));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[LanTransport] send failed to 127.0.0.6: peer is not reading (")),
              1);
}

TEST_F(LanTransportTest, DisposeStopsSendingAndEvents) {
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port);
    Node b(QStringLiteral("127.0.0.3"), {lanKey(1, 'a')}, port);
    pair(a, b, port);
    EXPECT_EQ(a.transport->boundPort(), port);
    // Starts after the pairing, so it records just the changes that follow. At the end it must
    // still be empty: a disposed transport tells its listeners nothing, not even that its peers
    // are gone.
    QSignalSpy changed(a.transport.get(), &LanTransport::peersChanged);
    // The node's destructor disposes again, so a second call has to be accepted.
    corvane::testing::awaitTask(a.transport->dispose());
    // Emptied so that the check below sees the two late sends alone; they must not even leave a
    // line with zero peers.
    log.clear();
    EXPECT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("late"))), 0);
    EXPECT_EQ(a.transport->sendAckToPeers(accountAck(QStringLiteral("late"))), 0);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_FALSE(a.transport->boundPort());
    EXPECT_TRUE(a.transport->connectedAddresses().isEmpty());
    // b notices that a went away.
    ASSERT_TRUE(waitUntil([&] { return !b.transport->senderFor(a.address) && b.transport->inboundCount() == 0; }));
    EXPECT_EQ(changed.size(), 0);
}

TEST_F(LanTransportTest, SendWithKeysButNoSendersNamesZeroPeers) {
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port);
    EXPECT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("alone"))), 0);
    EXPECT_TRUE(log.has(QStringLiteral("[send] transport=lan signalId=alone channels=[c1] peers=0 keys=1")));
    // Without any sender there is no reachable peer that failed to dial back, so the flag stays
    // off. The test of the stalled peer shows it on.
    EXPECT_FALSE(a.transport->inboundNeverAccepted());
    // Without keys there is nothing to seal a page with, and the send ends without a line. With a
    // key and no peers it is logged with zero peers.
    Node keyless(QStringLiteral("127.0.0.3"), {}, port);
    log.clear();
    EXPECT_EQ(keyless.transport->sendToPeers(accountPage(QStringLiteral("none"))), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(LanTransportTest, TwoSendersAndTwoKeysTakeTwoCountersEach) {
    const QList<LanKey> ring{lanKey(1, 'a'), lanKey(5, 'e')};
    Node a(QStringLiteral("127.0.0.2"), ring, port);
    Node b(QStringLiteral("127.0.0.3"), ring, port);
    Node c(QStringLiteral("127.0.0.4"), ring, port);
    EXPECT_EQ(a.sweep(), 2);
    EXPECT_TRUE(log.has(QStringLiteral("[LanTransport] sweep done: candidates=253 dialled=253 skipped=0 found=2")));
    ASSERT_TRUE(waitUntil([&] { return b.inboundFrom(a.address) && c.inboundFrom(a.address); }));
    EXPECT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("p1"))), 2);
    EXPECT_TRUE(log.has(QStringLiteral("[send] transport=lan signalId=p1 channels=[c1] peers=2 keys=5,1")));
    // Two keys make two frames per peer, and each sender counts for itself. One count for the
    // whole transport would have reached 4.
    EXPECT_EQ(a.transport->senderFor(b.address)->counter(), 2);
    EXPECT_EQ(a.transport->senderFor(c.address)->counter(), 2);
    ASSERT_TRUE(waitUntil([&] { return b.pages.size() == 1 && c.pages.size() == 1; }));
    // The page shows after the first frame already, so the second one needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return b.transport->inbound().first()->lastCounter() == 2; }));
    EXPECT_EQ(b.transport->inbound().first()->gaps(), 0);
}

TEST_F(LanTransportTest, BeaconFromAConnectedPeerStartsNoDialAndNamesIt) {
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port);
    Node b(QStringLiteral("127.0.0.3"), {lanKey(1, 'a')}, port);
    pair(a, b, port);
    // Kept to compare the object itself: a new dial would put another sender in its place even
    // though the address stayed the same.
    const LanSender* before = a.transport->senderFor(b.address);
    // Looks the peer up afresh on each call, so the checks see its state before and after the
    // beacon.
    auto peerB = [&]() -> std::optional<corvane::services::LanPeer> {
        for (const auto& peer : a.transport->peers())
            if (peer.address == b.address) return peer;
        return std::nullopt;
    };
    ASSERT_TRUE(peerB());
    EXPECT_FALSE(peerB()->deviceId);  // found by the sweep
    QSignalSpy discovered(a.transport.get(), &LanTransport::discoveredPeers);
    b.beaconTo(a, port);
    ASSERT_TRUE(corvane::testing::waitForCount(discovered, 1));
    ASSERT_TRUE(corvane::testing::settle());  // the dial decision runs on the next turn
    EXPECT_EQ(a.transport->senderFor(b.address), before);
    // The sweep knows an address alone; the beacon adds the device id to the peer that is already
    // there.
    EXPECT_EQ(peerB()->deviceId, QStringLiteral("dev-127.0.0.3"));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[LanTransport] dial failed")), 0);
    // A later sweep skips it and keeps the device id.
    corvane::testing::awaitTask(a.transport->activate());
    // 253 candidates less the one already connected make 252 dials, and none of them finds a new
    // peer.
    EXPECT_TRUE(log.has(QStringLiteral("[LanTransport] sweep done: candidates=253 dialled=252 skipped=1 found=0")));
    EXPECT_EQ(peerB()->deviceId, QStringLiteral("dev-127.0.0.3"));
    EXPECT_EQ(a.transport->connectedAddresses(), QStringList{b.address});
}

TEST_F(LanTransportTest, ConnectionsWithoutAReadableAddressBothStay) {
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port);
    QSignalSpy changed(a.transport.get(), &LanTransport::peersChanged);
    // A socket that was not connected has no peer address, so both get the label "unknown". They
    // must not be taken for two connections of one computer, where one could replace the other.
    EXPECT_TRUE(a.transport->adopt(new QTcpSocket));
    EXPECT_TRUE(a.transport->adopt(new QTcpSocket));
    EXPECT_EQ(changed.size(), 0);  // listeners hear of it later, never inside the call
    ASSERT_TRUE(corvane::testing::waitForCount(changed, 1));
    ASSERT_EQ(a.transport->inboundCount(), 2);
    for (const auto* connection : a.transport->inbound()) EXPECT_EQ(connection->label(), QStringLiteral("unknown"));
    EXPECT_EQ(a.transport->acceptedCount(), 2);
    // Two connections, one entry: the list names each label once.
    EXPECT_EQ(a.transport->connectedAddresses(), QStringList{QStringLiteral("unknown")});
}

TEST_F(LanTransportTest, BeaconDialsAreCapped) {
    // 127.0.0.6 accepts and sends no challenge, so its dial stays in flight until the test closes
    // it: a real time-out could free the slot early on a slow machine.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.6")), quint16(port)));
    QTcpServer counted;
    // Counts connections on its own side, so a dial would be noticed even if the node under test
    // did not report it.
    ASSERT_TRUE(counted.listen(QHostAddress(QStringLiteral("127.0.0.7")), quint16(port)));
    int countedConnections = 0;
    QObject::connect(&counted, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = counted.nextPendingConnection()) {
            ++countedConnections;
            s->write(QByteArray(16, '\x01'));
        }
    });
    // One slot makes the second beacon meet a full house. The time-out is three times the longest
    // wait of a test step, so that it does not free the slot by itself.
    Node a(QStringLiteral("127.0.0.2"), {lanKey(1, 'a')}, port, [](LanTransport::Options& o) {
        o.maxBeaconDials = 1;
        o.dialTimeout = 3 * corvane::testing::kWaitBound;
    });
    // Builds the beacon of a computer that has no node here. The address to dial comes from the
    // socket's bind, the device id from the payload.
    const auto beaconFrom = [&](const QString& from, const QString& device) {
        QUdpSocket socket;
        socket.bind(QHostAddress(from), 0);
        socket.writeDatagram(corvane::services::LanBeacon::payload(kTransportAccount, device, port),
                             QHostAddress(a.address), quint16(port));
    };
    QSignalSpy discovered(a.transport.get(), &LanTransport::discoveredPeers);
    beaconFrom(QStringLiteral("127.0.0.6"), QStringLiteral("dev-6"));
    ASSERT_TRUE(corvane::testing::waitForCount(discovered, 1));
    // The slot must be seen as taken before the second beacon goes out, or the order of the two
    // dials would be open.
    ASSERT_TRUE(waitUntil([&] { return a.transport->dialledAddresses().contains(QStringLiteral("127.0.0.6")); }));
    beaconFrom(QStringLiteral("127.0.0.7"), QStringLiteral("dev-7"));
    ASSERT_TRUE(corvane::testing::waitForCount(discovered, 2));
    ASSERT_TRUE(corvane::testing::settle());  // the dial decision runs on the next turn
    EXPECT_FALSE(a.transport->dialledAddresses().contains(QStringLiteral("127.0.0.7"))) << "the one slot is taken";
    EXPECT_EQ(countedConnections, 0);
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    // Nobody took this connection off the server's queue, so it is still there to be closed. The
    // dialler then ends its wait for a challenge as a failure, which frees the slot.
    silent.nextPendingConnection()->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return log.has(QStringLiteral("[LanTransport] dial failed: 127.0.0.6")); }));
    // Once the slot is free the next beacon is dialled.
    beaconFrom(QStringLiteral("127.0.0.7"), QStringLiteral("dev-7"));
    ASSERT_TRUE(waitUntil([&] { return a.transport->senderFor(QStringLiteral("127.0.0.7")) != nullptr; }));
    // One connection in all: the beacon refused earlier caused no dial of its own.
    EXPECT_EQ(countedConnections, 1);
}

// The app's transport hands what passes to the session's hook state. Once the session has
// ended its pages and acknowledgements are dropped there; the connection stays, and the
// next session's coordinator hears the next page.
TEST_F(LanTransportTest, WhatArrivesAfterTheSessionEndedIsDroppedAndTheNextSessionHearsOn) {
    const QList<LanKey> ring{lanKey(1, 'a')};
    const auto state = std::make_shared<SessionHookState>(QStringLiteral("[BootScreen]"));
    auto ended = std::make_unique<DeliveryCoordinator>();
    // The state gets the address of the coordinator and does not own it; the test keeps the
    // ownership so that it can end the session on its own.
    state->coordinator = ended.get();
    Node a(QStringLiteral("127.0.0.2"), ring, port);
    // With `state` as the receiver, what reaches b goes to the session's coordinator and not to
    // the one inside b.
    Node b(QStringLiteral("127.0.0.3"), ring, port, {}, state);
    pair(a, b, port);

    QSignalSpy heard(ended.get(), &DeliveryCoordinator::pages);
    ASSERT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("p-1"))), 1);
    ASSERT_TRUE(corvane::testing::waitForCount(heard, 1));

    // Ends the session while the connection is up. The following frames arrive when the
    // coordinator they were meant for no longer exists.
    ended.reset();
    // The answer is still 1, because the sender counts what it wrote and does not learn what
    // became of it.
    ASSERT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("p-2"))), 1);
    ASSERT_EQ(a.transport->sendAckToPeers(accountAck(QStringLiteral("p-2"))), 1);
    // Each line is written once its frame was handed on.
    ASSERT_TRUE(waitUntil([&] { return log.has(QStringLiteral("[arrival] transport=lan outcome=ack signalId=p-2")); }));
    EXPECT_TRUE(log.has(QStringLiteral("[arrival] transport=lan outcome=delivered signalId=p-2 channels=[c1]")));
    EXPECT_TRUE(b.inboundFrom(a.address)) << "the connection stays";

    DeliveryCoordinator next;
    // The same transport and connection serve the new session; setting the pointer is all that is
    // needed.
    state->coordinator = &next;
    QStringList nextPages;
    QObject::connect(&next, &DeliveryCoordinator::pages,
                     [&](const NotifySignalBroadcasted& p) { nextPages.append(p.signalId()); });
    ASSERT_EQ(a.transport->sendToPeers(accountPage(QStringLiteral("p-3"))), 1);
    ASSERT_TRUE(waitUntil([&] { return !nextPages.isEmpty(); }));
    // Just p-3: the page that arrived between the sessions was dropped and not kept for the next
    // one.
    EXPECT_EQ(nextPages, QStringList{QStringLiteral("p-3")});
}

}  // namespace
