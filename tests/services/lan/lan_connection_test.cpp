/*
 * Feeds raw bytes to one LAN connection and checks what comes out: pages and acks handed to the
 * arrivals object, log lines, counters and a close reason. A chunk is cut at its length prefixes,
 * and each frame is opened with the connection's challenge and the key its id names, then checked
 * for replay, account and channel before it is delivered. An empty result from consume means the
 * connection stays open, even if frames were dropped. The connection keeps its counters between
 * calls, so the order of the frames in a test matters.
 */
#include "services/lan/lan_connection.h"
#include "services/delivery/signal_fixtures.h"
#include "services/lan/lan_frame.h"
#include "services/lan/lan_frame_reader.h"
#include "services/lan/lan_test_support.h"

#include <gtest/gtest.h>

using corvane::services::LanCloseReason;
using corvane::services::LanConnection;
using corvane::services::LanCrypto;
using corvane::services::LanFrame;
using corvane::services::LanFrameReader;
using corvane::services::LanKey;
using corvane::testing::lanKey;
using corvane::testing::LanLog;

namespace {

const QByteArray kChallenge(16, '\x42');
const QString kLanAccount = QStringLiteral("acct-1");

// Sets the origin account to the connection's own. The plain fixture page lacks this and is
// dropped as belonging to the wrong account, which the outcome test uses on purpose.
corvane::models::NotifySignalBroadcasted connectionPage(const QString& id,
                                                        QStringList channels = {QStringLiteral("c1")}) {
    auto fields = corvane::testing::page(id, std::move(channels)).fields();
    fields.originAccountId = kLanAccount;
    return corvane::models::NotifySignalBroadcasted(fields, id);
}

// Puts a frame in the form it has on the stream, where the prefix gives the size of the sealed
// frame without the prefix itself.
QByteArray framed(const QByteArray& frame) { return LanFrameReader::lengthPrefix(quint32(frame.size())) + frame; }

// Keeps the ids of what the connection let through.
struct IdArrivals final : corvane::services::LanArrivals {
    void deliverFromLan(const corvane::models::NotifySignalBroadcasted& page) override {
        delivered.append(page.signalId());
    }
    void deliverAckFromLan(const corvane::models::NotifySignalAcknowledged& ack) override {
        acked.append(ack.signalId());
    }
    QStringList delivered;
    QStringList acked;
};

class LanConnectionTest : public ::testing::Test {
protected:
    // Made anew for each consume call. The key lookup reads the fixture's list when it is called,
    // and returns nothing for an id that is not held, which the connection treats as an unknown
    // key and not as an error.
    LanConnection::Context context() {
        LanConnection::Context c;
        c.accountId = kLanAccount;
        c.arrivals = arrivals;
        c.keyFor = [this](int id) -> std::optional<LanKey> {
            for (const auto& k : held)
                if (k.keyId() == id) return k;
            return std::nullopt;
        };
        c.selection = {QStringLiteral("c1")};
        return c;
    }
    // The challenge can be replaced to build a frame that was sealed for a different connection.
    QByteArray pageFrame(const QString& id, qint64 counter, const LanKey& key,
                         const QByteArray& challenge = kChallenge) {
        return framed(LanFrame::sealSignal(challenge, counter, key, connectionPage(id)));
    }

    LanLog log;
    QList<LanKey> held{lanKey(1, 'a')};
    const std::shared_ptr<IdArrivals> arrivals = std::make_shared<IdArrivals>();
    // These are aliases of the lists inside arrivals, so arrivals has to be declared, and so
    // initialized, before them.
    QStringList& delivered = arrivals->delivered;
    QStringList& acked = arrivals->acked;
    // No socket is given: the tests call consume directly, and the address serves to label the log
    // lines.
    LanConnection connection{nullptr, kChallenge, QStringLiteral("127.0.0.9")};
};

// A frame is accepted when its counter is above the last one taken. After 1, a second 1 is a
// replay; 4 is delivered but reported as a gap, since 2 was expected; 3 then falls below 4 and is
// dropped. The jump from 1 to 4 skips two numbers yet counts as one gap.
TEST_F(LanConnectionTest, ReplaysAndCounterGaps) {
    const LanKey key = held.first();
    EXPECT_FALSE(connection.consume(pageFrame("p1", 1, key), context()));
    EXPECT_FALSE(connection.consume(pageFrame("p1-again", 1, key), context()));
    EXPECT_FALSE(connection.consume(pageFrame("p4", 4, key), context()));
    EXPECT_FALSE(connection.consume(pageFrame("p3", 3, key), context()));
    EXPECT_EQ(delivered, (QStringList{"p1", "p4"}));
    EXPECT_EQ(connection.lastCounter(), 4);
    EXPECT_EQ(connection.gaps(), 1);
    EXPECT_TRUE(log.has("[arrival] transport=lan outcome=delivered signalId=p1 channels=[c1]"));
    EXPECT_TRUE(log.has("[LanConnection] 127.0.0.9: dropped frame: replay at counter 1"));
    EXPECT_TRUE(log.has("[LanConnection] 127.0.0.9: COUNTER GAP: expected 2, got 4"));
    EXPECT_TRUE(log.has("[LanConnection] 127.0.0.9: dropped frame: replay at counter 3"));
    EXPECT_TRUE(connection.authenticated());
}

TEST_F(LanConnectionTest, SecondFrameFailingAuthenticationStopsTheChunk) {
    const LanKey key = held.first();
    QByteArray chunk = pageFrame("p1", 1, key);
    // Same key id but other material, so the lookup succeeds and the tag check is what fails. That
    // closes the connection: p1, already delivered, stays delivered, and p3 is never handled
    // though its frame is good.
    chunk += pageFrame("p2", 2, lanKey(1, 'z'));
    chunk += pageFrame("p3", 3, key);
    EXPECT_EQ(connection.consume(chunk, context()), LanCloseReason::authenticationFailed);
    EXPECT_EQ(delivered, QStringList{"p1"});
}

// The key is right and the frame intact; the challenge alone differs. A frame recorded on one
// connection therefore cannot be played into another.
TEST_F(LanConnectionTest, FrameSealedForAnotherConnectionFailsAuthentication) {
    EXPECT_EQ(connection.consume(pageFrame("p1", 1, held.first(), QByteArray(16, '\x01')), context()),
              LanCloseReason::authenticationFailed);
    EXPECT_FALSE(connection.authenticated());
}

TEST_F(LanConnectionTest, NotAPeerAndOversizedPrefix) {
    LanConnection other{nullptr, kChallenge, QStringLiteral("127.0.0.8")};
    // Forty bytes are enough for a whole header and tag, so it is the wrong leading bytes, not the
    // length, that mark the sender as no peer.
    EXPECT_EQ(other.consume(framed(QByteArray(40, 'x')), context()), LanCloseReason::notAPeer);
    // A prefix of zero is refused with the same reason as one that is too large. Although a good
    // frame comes before it in the chunk, p1 is not delivered: a bad prefix ends the whole chunk.
    EXPECT_EQ(connection.consume(pageFrame("p1", 1, held.first()) + LanFrameReader::lengthPrefix(0), context()),
              LanCloseReason::oversizedFrame);
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(LanConnectionTest, UnknownKeyIsCountedAndTheConnectionStays) {
    int unknown = 0;
    connection.onUnknownKey = [&] { ++unknown; };
    // The counter is sealed inside the frame, so a frame under an unknown key cannot advance it.
    // The next one carries 2 while 1 is still expected, hence one gap, but its page is delivered.
    EXPECT_FALSE(connection.consume(pageFrame("p1", 1, lanKey(5, 'e')) + pageFrame("p1", 2, held.first()), context()));
    EXPECT_EQ(unknown, 1);
    EXPECT_EQ(connection.unknownKeys(), 1);
    EXPECT_EQ(delivered, QStringList{"p1"});
    EXPECT_EQ(connection.gaps(), 1);
    EXPECT_TRUE(log.has("[LanConnection] 127.0.0.9: dropped frame: LanOpenFailure.unknownKeyId"));
    EXPECT_TRUE(log.has("[LanConnection] 127.0.0.9: COUNTER GAP: expected 1, got 2"));
}

// Four frames in one chunk, each with its own outcome and none of them closing the connection. The
// page on c9 is outside the selection of c1, and the second page carries another account.
TEST_F(LanConnectionTest, OutcomeLinesForFilteredWrongAccountMalformedAndAcks) {
    const LanKey key = held.first();
    int authenticated = 0;
    connection.onAuthenticated = [&] { ++authenticated; };
    QByteArray chunk = framed(LanFrame::sealSignal(kChallenge, 1, key, connectionPage("f1", {"c9"})));
    chunk += framed(LanFrame::sealSignal(kChallenge, 2, key, corvane::testing::page("w1", {"c1"})));
    // Sealed directly, past the frame builder, so that it opens correctly and fails while its
    // content is read. Its 3.0 is not taken as a counter, as the ack that follows uses 3 and is
    // accepted.
    chunk += framed(LanCrypto::seal(kChallenge, key, QByteArrayLiteral("{\"c\":3.0}")));
    auto ackFields = corvane::testing::ack("a1", "Desk").fields();
    ackFields.originAccountId = kLanAccount;
    // The ack builder takes the ack first and then challenge, counter and key, unlike the signal
    // builder.
    chunk +=
        framed(LanFrame::sealAck(corvane::models::NotifySignalAcknowledged(ackFields, "Desk"), kChallenge, 3, key));
    EXPECT_FALSE(connection.consume(chunk, context()));
    EXPECT_TRUE(log.has("[arrival] transport=lan outcome=filtered signalId=f1 channels=[c9]"));
    EXPECT_TRUE(log.has("[LanConnection] 127.0.0.9: dropped frame: wrong account"));
    EXPECT_TRUE(log.has(
        "[LanConnection] 127.0.0.9: dropped frame: LanReceiveStatus.malformedPlaintext, peer running different code"));
    EXPECT_TRUE(log.has("[arrival] transport=lan outcome=ack signalId=a1"));
    EXPECT_EQ(acked, QStringList{"a1"});
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(connection.lastCounter(), 3);
    // The callback marks the first frame that opens, not each one: several open here and it fires
    // once.
    EXPECT_EQ(authenticated, 1);
}

TEST_F(LanConnectionTest, NoKeyMaterialOrPageTextInLines) {
    const LanKey key = held.first();
    // The repeated counter makes the second frame a replay, so the scan below covers a line for a
    // delivered page and one for a dropped frame.
    EXPECT_FALSE(connection.consume(pageFrame("p1", 1, key) + pageFrame("p1", 1, key), context()));
    const QString material = QString::fromLatin1(key.material().toHex());
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("Page p1"))) << line.toStdString();
        EXPECT_FALSE(line.contains(material)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Room 1"))) << line.toStdString();
    }
}

}  // namespace
