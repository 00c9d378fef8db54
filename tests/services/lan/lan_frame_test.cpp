/*
 * Pins down how LAN frames are written, decoded and judged on receipt. Helpers build one fixed
 * signal, its acknowledgement, and a receive request whose fields a test overrides to change a
 * single condition. Plaintext tests call the encoders and decodePlaintext directly, without keys.
 * Receive tests seal a frame under a key and challenge, pass it to receiveFrame with the last
 * counter seen, and compare the outcome with what the arrivals object recorded. The channel rule
 * that receiveFrame's filtered cases exercise is also tested on its own at the end.
 */
#include "services/lan/lan_frame.h"
#include "models/signals/channel_filter.h"
#include "services/lan/lan_key_ring.h"
#include "support/recorded_arrivals.h"

#include <gtest/gtest.h>

using corvane::models::channelFilterAllows;
using corvane::models::NotifySignalAcknowledged;
using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;
using corvane::models::Timestamp;
using corvane::models::notifications::LayoutItem;
using corvane::services::LanArrivals;
using corvane::services::LanCrypto;
using corvane::services::LanFrame;
using corvane::services::LanKey;
using corvane::services::LanKeyRing;
using corvane::services::LanOpenFailure;
using corvane::services::LanReceiveOutcome;
using corvane::services::LanReceiveStatus;
using corvane::testing::RecordedArrivals;

namespace {

const QString account = QStringLiteral("acct-1");
const QByteArray challenge(16, 'c');

// The expected JSON in the encoding tests spells these values out, so a change here must be made
// there too. The message carries quotes and a non-ASCII dash to exercise escaping and UTF-8, the
// sort orders 1 and 4 are not consecutive, and the second item has a null tag, which must be
// written as an empty string.
SignalFields fields(const QString& signalId = QStringLiteral("sig-1")) {
    SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.originAccountId = account;
    f.originTenantId = QStringLiteral("corvane");
    f.originDeviceId = QStringLiteral("dev-9");
    // Milliseconds since the Unix epoch: 1700000000123 is written as 2023-11-14T22:13:20.123Z, so
    // the odd 123 shows that the milliseconds survive.
    f.created = Timestamp::fromMSecs(1700000000123);
    f.version = 3;
    f.signalId = signalId;
    f.createdByUser = QStringLiteral("Front desk");
    f.createdOnDevice = QStringLiteral("PC-1");
    f.message = QStringLiteral("Dr. Lee – Room 2 \"now\"");
    f.composedMessage = {LayoutItem(1, QStringLiteral("Dr. Lee"), QStringLiteral("none"), QStringLiteral("is=who;")),
                         LayoutItem(4, QStringLiteral("Room 2"), QStringLiteral("bell"), QString())};
    f.channels = {QStringLiteral("ch-a"), QStringLiteral("ch-b")};
    return f;
}

// The signal id is passed both inside the fields and as the second argument, matching the expected
// JSON, where signalId and id hold the same text.
NotifySignalBroadcasted framePage(const QString& signalId = QStringLiteral("sig-1")) {
    return NotifySignalBroadcasted(fields(signalId), signalId);
}

NotifySignalAcknowledged frameAck() {
    SignalFields f = fields();
    f.messageName = QStringLiteral("NotifySignalAcknowledged");
    // An ack's plaintext has no composed list and decodes with an empty one, so the list is
    // emptied here to give the round trip an equal starting point.
    f.composedMessage.clear();
    return NotifySignalAcknowledged(f, QStringLiteral("PC-2"));
}

// A repeated fill byte makes 32 bytes of material, so two keys differ in content exactly when
// their fill characters differ.
LanKey frameKeyWith(int id, char fill) { return LanCrypto::keyFromPersistedMaterial(id, QByteArray(32, fill)); }

// The defaults describe a frame that passes: own account, matching challenge, and ch-b selected,
// which is one of the two channels in fields(). The arrivals pointer is stored as it is, so the
// receiver must outlive the receiveFrame call.
LanFrame::Receive receiving(const QByteArray& frame, const LanKeyRing& ring, qint64 lastCounter,
                            LanArrivals* arrivals = nullptr) {
    LanFrame::Receive r;
    r.accountId = account;
    r.arrivals = arrivals;
    r.challenge = challenge;
    r.emergencyChannelId = QStringLiteral("ch-emergency");
    r.frame = frame;
    // The ring is captured by value because some tests pass a temporary ring and call receiveFrame
    // in a later statement, when a reference would dangle.
    r.keyFor = [ring](int id) { return ring.keyFor(id); };
    r.lastCounter = lastCounter;
    r.selection = {QStringLiteral("ch-b")};
    return r;
}

}  // namespace

TEST(LanFramePlaintext, PageKeysAreWrittenInTheirOrder) {
    // Compares bytes rather than parsed JSON, so key order, spacing and the form of null or empty
    // values are part of the expectation. The counter comes first, and composed sits between
    // message and channels.
    EXPECT_EQ(LanFrame::encodePlaintext(7, framePage()),
              QByteArray(
                  R"({"c":7,"s":{"signalId":"sig-1","id":"sig-1","messageName":"NotifySignalBroadcasted",)"
                  R"("originAccountId":"acct-1","originTenantId":"corvane","originDeviceId":"dev-9",)"
                  R"("createdOnDevice":"PC-1","createdByUser":"Front desk","created":"2023-11-14T22:13:20.123Z",)"
                  R"("message":"Dr. Lee – Room 2 \"now\"","composed":[{"SortOrder":1,"Value":"Dr. Lee","Sound":"none",)"
                  R"("Tag":"is=who;"},{"SortOrder":4,"Value":"Room 2","Sound":"bell","Tag":""}],)"
                  R"("channels":["ch-a","ch-b"],"version":3}})"));
}

TEST(LanFramePlaintext, AckKeysAreWrittenInTheirOrderWithoutComposed) {
    SignalFields f = fields();
    // An unset time must be written as an explicit null, not left out. The fields still hold
    // composed items here, which shows that the ack encoder drops them itself; it also writes no
    // id and puts ackedBy last.
    f.created.reset();
    const NotifySignalAcknowledged a(f, QStringLiteral("PC-2"));
    EXPECT_EQ(LanFrame::encodeAckPlaintext(a, 2),
              QByteArray(
                  R"({"c":2,"a":{"signalId":"sig-1","messageName":"NotifySignalBroadcasted",)"
                  R"("originAccountId":"acct-1","originTenantId":"corvane","originDeviceId":"dev-9",)"
                  R"("createdOnDevice":"PC-1","createdByUser":"Front desk","created":null,)"
                  R"("message":"Dr. Lee – Room 2 \"now\"","channels":["ch-a","ch-b"],"version":3,"ackedBy":"PC-2"}})"));
}

// One decoder reads both kinds: a body under "s" comes back as a page and a body under "a" as an
// ack. The status is asserted first because page() and ack() are dereferenced afterwards.
TEST(LanFramePlaintext, PageAndAckRoundTrip) {
    const LanReceiveOutcome p = LanFrame::decodePlaintext(LanFrame::encodePlaintext(12, framePage()));
    ASSERT_EQ(p.status(), LanReceiveStatus::delivered);
    EXPECT_EQ(p.counter(), std::optional<qint64>(12));
    EXPECT_FALSE(p.gap());
    EXPECT_EQ(*p.page(), framePage());

    const LanReceiveOutcome a = LanFrame::decodePlaintext(LanFrame::encodeAckPlaintext(frameAck(), 13));
    ASSERT_EQ(a.status(), LanReceiveStatus::ackDelivered);
    EXPECT_EQ(a.counter(), std::optional<qint64>(13));
    EXPECT_EQ(*a.ack(), frameAck());
}

TEST(LanFramePlaintext, DecodingTable) {
    // The fields shared by the page cases, without braces or a trailing comma, so that each case
    // can append its own tail and break one thing.
    const QByteArray s = R"("signalId":"x","id":"x","messageName":"m","originAccountId":"acct-1","originTenantId":"t",)"
                         R"("originDeviceId":"d","createdOnDevice":"o","createdByUser":"u","message":"msg")";
    // The counter is spliced in as raw text, which lets a case write 3.0 or a quoted "3". With the
    // defaults, pageWith(good) gives {"c":1,"s":{...,"version":1}}.
    auto pageWith = [&](const QByteArray& tail, const QByteArray& c = "1") {
        return "{\"c\":" + c + ",\"s\":{" + s + tail + "}}";
    };
    const QByteArray good = R"(,"created":null,"composed":[],"channels":[],"version":1)";
    // Accepted although it has no created key and its channels mix strings with a number and a
    // null. The same faults in a page end as missingField.
    const QByteArray a =
        R"({"c":4,"a":{"signalId":"x","messageName":"m","originAccountId":"acct-1","originTenantId":"t",)"
        R"("originDeviceId":"d","createdOnDevice":"o","createdByUser":"u","message":"msg",)"
        R"("channels":["k",5,null,"l"],"version":2,"ackedBy":"PC"}})";
    // An empty counter means the outcome must report none at all, which differs from reporting
    // zero.
    struct Case {
        const char* name;
        QByteArray bytes;
        LanReceiveStatus status;
        std::optional<qint64> counter;
    };
    // Bad structure or an unusable counter gives malformedPlaintext with no counter. Once the
    // envelope is sound, a bad page field gives missingField and keeps counter 1, while a bad ack
    // field gives missingField without its counter 4. Counters must be integers within signed 64
    // bits: 3.0 is refused despite its whole value, and 18446744073709551615 exceeds the limit of
    // 9223372036854775807.
    const Case cases[] = {
        {"good page", pageWith(good), LanReceiveStatus::delivered, 1},
        {"empty plaintext", "", LanReceiveStatus::malformedPlaintext, {}},
        {"not UTF-8", "{\"c\":1,\"s\":\"\xff\"}", LanReceiveStatus::malformedPlaintext, {}},
        {"byte-order mark", "\xEF\xBB\xBF" + pageWith(good), LanReceiveStatus::malformedPlaintext, {}},
        {"not an object", "[1,2]", LanReceiveStatus::malformedPlaintext, {}},
        {"counter 3.0", pageWith(good, "3.0"), LanReceiveStatus::malformedPlaintext, {}},
        {"counter as text", pageWith(good, "\"3\""), LanReceiveStatus::malformedPlaintext, {}},
        {"counter beyond 64 bits", pageWith(good, "18446744073709551615"), LanReceiveStatus::malformedPlaintext, {}},
        {"no counter", R"({"s":{}})", LanReceiveStatus::malformedPlaintext, {}},
        {"s not an object", R"({"c":1,"s":[]})", LanReceiveStatus::malformedPlaintext, {}},
        {"a not an object falls to s", R"({"c":1,"a":[],"s":5})", LanReceiveStatus::malformedPlaintext, {}},
        {"id null", pageWith(good).replace(R"("id":"x")", R"("id":null)"), LanReceiveStatus::missingField, 1},
        {"empty signalId", pageWith(good).replace(R"("signalId":"x")", R"("signalId":"")"),
         LanReceiveStatus::missingField, 1},
        {"version missing", pageWith(R"(,"created":null,"composed":[],"channels":[])"), LanReceiveStatus::missingField,
         1},
        {"version real", pageWith(R"(,"created":null,"composed":[],"channels":[],"version":1.5)"),
         LanReceiveStatus::missingField, 1},
        {"created missing", pageWith(R"(,"composed":[],"channels":[],"version":1)"), LanReceiveStatus::missingField, 1},
        {"created a number", pageWith(R"(,"created":5,"composed":[],"channels":[],"version":1)"),
         LanReceiveStatus::missingField, 1},
        {"composed not a list", pageWith(R"(,"created":null,"composed":{},"channels":[],"version":1)"),
         LanReceiveStatus::missingField, 1},
        {"composed element not an object", pageWith(R"(,"created":null,"composed":[1],"channels":[],"version":1)"),
         LanReceiveStatus::missingField, 1},
        {"channel not a string", pageWith(R"(,"created":null,"composed":[],"channels":["a",2],"version":1)"),
         LanReceiveStatus::missingField, 1},
        {"good ack", a, LanReceiveStatus::ackDelivered, 4},
        {"ack with empty signalId",
         QByteArray(a).replace(R"("signalId":"x")", R"("signalId":"")"),
         LanReceiveStatus::missingField,
         {}},
        {"ack without ackedBy", QByteArray(a).replace(R"(,"ackedBy":"PC")", ""), LanReceiveStatus::missingField, {}},
        {"ack channels not a list",
         QByteArray(a).replace(R"(["k",5,null,"l"])", R"("k")"),
         LanReceiveStatus::missingField,
         {}},
        {"ack version text",
         QByteArray(a).replace(R"("version":2)", R"("version":"2")"),
         LanReceiveStatus::missingField,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanReceiveOutcome o = LanFrame::decodePlaintext(c.bytes);
        EXPECT_EQ(o.status(), c.status) << toText(o.status()).toStdString();
        EXPECT_EQ(o.counter(), c.counter);
        // Decoding is given no last counter, so it cannot report a gap, and it opens no frame, so
        // it has no crypto failure to report either.
        EXPECT_FALSE(o.gap());
        EXPECT_FALSE(o.failure().has_value());
    }
    const LanReceiveOutcome decodedAck = LanFrame::decodePlaintext(a);
    // Entries that are not strings are skipped rather than failing the ack: "k", 5, null, "l"
    // becomes k and l.
    EXPECT_EQ(decodedAck.ack()->channels(), QStringList({"k", "l"}));
    EXPECT_EQ(decodedAck.ack()->ackedBy(), "PC");
    EXPECT_TRUE(decodedAck.ack()->composedMessage().isEmpty());
}

TEST(LanFramePlaintext, CreatedIsReadLeniently) {
    const QByteArray base = LanFrame::encodePlaintext(1, framePage());
    const auto parsed = LanFrame::decodePlaintext(base);
    EXPECT_EQ(parsed.page()->created(), std::optional(Timestamp::fromMSecs(1700000000123)));
    // The text "soon" is still a JSON string, so the page is delivered with no creation time.
    // Contrast the table above, where a number in created makes the page fail with missingField.
    const auto unparsable = LanFrame::decodePlaintext(QByteArray(base).replace("2023-11-14T22:13:20.123Z", "soon"));
    ASSERT_EQ(unparsable.status(), LanReceiveStatus::delivered);
    EXPECT_FALSE(unparsable.page()->created().has_value());
}

TEST(LanFramePlaintext, ComposedItemsAreReadLeniently) {
    const QByteArray bytes =
        R"({"c":1,"s":{"signalId":"x","id":"x","messageName":"m","originAccountId":"a","originTenantId":"t",)"
        R"("originDeviceId":"d","createdOnDevice":"o","createdByUser":"u","message":"msg","created":null,)"
        R"("composed":[{},{"SortOrder":2,"Value":"V"}],"channels":[],"version":1}})";
    // An element must be an object, but its keys may be absent: {} still counts as an item, so the
    // list has two entries and the second stays at index 1.
    const auto o = LanFrame::decodePlaintext(bytes);
    ASSERT_EQ(o.status(), LanReceiveStatus::delivered);
    ASSERT_EQ(o.page()->composedMessage().size(), 2);
    EXPECT_EQ(o.page()->composedMessage()[1].sortOrder(), 2);
    EXPECT_EQ(o.page()->composedMessage()[1].value(), "V");
}

// A counter is accepted only if it is above the last one seen, and a jump of more than one marks a
// gap. With 5 as the last counter, 4 and 5 are replays, 6 is the next in line, and 9 is delivered
// with the gap flag because 6 to 8 were not seen.
TEST(LanFrameReceive, CountersDecideReplayAndGap) {
    const LanKey key = frameKeyWith(1, 'k');
    const LanKeyRing ring({key});
    struct Case {
        qint64 counter;
        LanReceiveStatus status;
        bool gap;
        int delivered;
    };
    const Case cases[] = {{5, LanReceiveStatus::replayed, false, 0},
                          {4, LanReceiveStatus::replayed, false, 0},
                          {6, LanReceiveStatus::delivered, false, 1},
                          {9, LanReceiveStatus::delivered, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        RecordedArrivals arrivals;
        const auto o = LanFrame::receiveFrame(
            receiving(LanFrame::sealSignal(challenge, c.counter, key, framePage()), ring, 5, &arrivals));
        EXPECT_EQ(o.status(), c.status);
        EXPECT_EQ(o.gap(), c.gap);
        EXPECT_EQ(o.counter(), std::optional(c.counter));
        // A replayed page is still handed back in the outcome; what the replay suppresses is the
        // call to the receiver, counted on the next line.
        ASSERT_TRUE(o.page().has_value());
        EXPECT_EQ(arrivals.pages.size(), c.delivered);
    }
}

TEST(LanFrameReceive, AccountAndChannelRules) {
    const LanKey key = frameKeyWith(1, 'k');
    const LanKeyRing ring({key});
    auto withAccountAndChannels = [](const QString& acct, const QStringList& channels) {
        SignalFields f = fields();
        f.originAccountId = acct;
        f.channels = channels;
        return NotifySignalBroadcasted(f, f.signalId);
    };
    // An absent emergency id and a present but empty one are separate inputs here, and neither may
    // let a page through.
    struct Case {
        const char* name;
        NotifySignalBroadcasted page;
        QString ownAccount;
        std::optional<QString> emergency;
        QSet<QString> selection;
        LanReceiveStatus status;
    };
    // In both account cases the channel is selected, so only the account can cause the refusal; an
    // empty own account is refused even when the origin is empty too. One matching channel is
    // enough: ch-x, ch-b passes on ch-b. The emergency channel passes with nothing selected, an
    // empty emergency id does not match an empty channel, and a page without channels is filtered
    // whatever is selected.
    const Case cases[] = {
        {"other account",
         withAccountAndChannels("acct-2", {"ch-b"}),
         account,
         {},
         {"ch-b"},
         LanReceiveStatus::wrongAccount},
        {"empty own account matches nothing",
         withAccountAndChannels("", {"ch-b"}),
         "",
         {},
         {"ch-b"},
         LanReceiveStatus::wrongAccount},
        {"selected channel",
         withAccountAndChannels(account, {"ch-x", "ch-b"}),
         account,
         {},
         {"ch-b"},
         LanReceiveStatus::delivered},
        {"unselected channel",
         withAccountAndChannels(account, {"ch-x"}),
         account,
         {},
         {"ch-b"},
         LanReceiveStatus::filtered},
        {"emergency with nothing selected",
         withAccountAndChannels(account, {"ch-e"}),
         account,
         "ch-e",
         {},
         LanReceiveStatus::delivered},
        {"empty emergency id, nothing selected",
         withAccountAndChannels(account, {""}),
         account,
         "",
         {},
         LanReceiveStatus::filtered},
        {"no channels", withAccountAndChannels(account, {}), account, "ch-e", {"ch-b"}, LanReceiveStatus::filtered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedArrivals arrivals;
        // Counter 1 after last counter 0 is neither a replay nor a gap, so the status depends on
        // the account and channel values set below.
        LanFrame::Receive r = receiving(LanFrame::sealSignal(challenge, 1, key, c.page), ring, 0, &arrivals);
        r.accountId = c.ownAccount;
        r.emergencyChannelId = c.emergency;
        r.selection = c.selection;
        const auto o = LanFrame::receiveFrame(r);
        EXPECT_EQ(o.status(), c.status) << toText(o.status()).toStdString();
        // The page is present in the outcome even when it was filtered or came from another
        // account, so callers must go by the status, not by whether a page exists.
        EXPECT_EQ(o.page(), std::optional(c.page));
        EXPECT_EQ(arrivals.pages.size(), c.status == LanReceiveStatus::delivered ? 1 : 0);
    }
}

TEST(LanFrameReceive, AcknowledgementsPassNoChannelRule) {
    const LanKey key = frameKeyWith(2, 'k');
    const LanKeyRing ring({key});
    RecordedArrivals arrivals;
    // A reference, not a copy, so the later size checks see whatever subsequent receives add.
    const QList<NotifySignalAcknowledged>& acks = arrivals.acks;
    LanFrame::Receive r = receiving(LanFrame::sealAck(frameAck(), challenge, 3, key), ring, 1, &arrivals);
    // With no selection, and an emergency channel the ack does not list, a page with these
    // channels would be filtered. The ack must arrive regardless.
    r.selection.clear();
    const auto o = LanFrame::receiveFrame(r);
    EXPECT_EQ(o.status(), LanReceiveStatus::ackDelivered);
    EXPECT_TRUE(o.gap());
    EXPECT_EQ(o.counter(), std::optional<qint64>(3));
    ASSERT_EQ(acks.size(), 1);
    EXPECT_EQ(acks[0], frameAck());

    // The same frame again, now with its own counter 3 as the last one seen. Unlike a replayed
    // page, a replayed ack is not handed back.
    r.lastCounter = 3;
    const auto replay = LanFrame::receiveFrame(r);
    EXPECT_EQ(replay.status(), LanReceiveStatus::replayed);
    EXPECT_FALSE(replay.ack().has_value());

    // Moves the last counter to 2 so that 3 is exactly next. The foreign account is then the only
    // reason left to refuse, and no gap is expected.
    r.lastCounter = 2;
    r.accountId = QStringLiteral("acct-2");
    const auto foreign = LanFrame::receiveFrame(r);
    EXPECT_EQ(foreign.status(), LanReceiveStatus::wrongAccount);
    EXPECT_FALSE(foreign.gap());
    EXPECT_EQ(acks.size(), 1);
}

TEST(LanFrameReceive, CryptoRefusalsCarryTheirFailure) {
    const LanKey key = frameKeyWith(7, 'k');
    const QByteArray frame = LanFrame::sealSignal(challenge, 1, key, framePage());
    // An empty ring has no key 7, so the frame stays sealed. The counter travels inside the sealed
    // plaintext, which is why none can be reported.
    const auto unknown = LanFrame::receiveFrame(receiving(frame, LanKeyRing(), 0));
    EXPECT_EQ(unknown.status(), LanReceiveStatus::refusedByCrypto);
    EXPECT_EQ(unknown.failure(), std::optional(LanOpenFailure::unknownKeyId));
    EXPECT_FALSE(unknown.counter().has_value());

    LanFrame::Receive other = receiving(frame, LanKeyRing({key}), 0);
    // The key is found this time, but the frame was sealed for a different challenge. Opening must
    // fail authentication, which ties a frame to the challenge it was made for.
    other.challenge = QByteArray(16, 'd');
    EXPECT_EQ(LanFrame::receiveFrame(other).failure(), std::optional(LanOpenFailure::authenticationFailed));

    // A sealed empty plaintext opens, then does not decode.
    const auto empty = LanFrame::receiveFrame(receiving(LanCrypto::seal(challenge, key, {}), LanKeyRing({key}), 0));
    // The failure has moved from the crypto step to the decoder, so the status must not be
    // refusedByCrypto.
    EXPECT_EQ(empty.status(), LanReceiveStatus::malformedPlaintext);
}

TEST(LanFrameReceive, APageSealedUnderTwoKeysIsDeliveredTwice) {
    const LanKeyRing ring({frameKeyWith(1, 'a'), frameKeyWith(4, 'b')});
    RecordedArrivals arrivals;
    qint64 last = 0;
    qint64 counter = 0;
    // Sends as a ring with several keys would: highest id first, so key 4 takes counter 1 and key
    // 1 takes counter 2. Advancing last after each frame keeps the second from being a replay.
    // Nothing compares signal ids, so the receiver gets the same page twice.
    for (const LanKey& key : ring.sendKeys()) {
        const auto o = LanFrame::receiveFrame(
            receiving(LanFrame::sealSignal(challenge, ++counter, key, framePage()), ring, last, &arrivals));
        ASSERT_EQ(o.status(), LanReceiveStatus::delivered);
        last = *o.counter();
    }
    EXPECT_EQ(arrivals.pages.size(), 2);
}

TEST(LanFrameReceive, AThrowingReceiverDoesNotEscape) {
    const LanKey key = frameKeyWith(1, 'k');
    // Both callbacks throw, so whichever one receiveFrame calls, an exception reaches it from the
    // receiver.
    struct Throwing final : LanArrivals {
        void deliverFromLan(const NotifySignalBroadcasted&) override { throw std::runtime_error("boom"); }
        void deliverAckFromLan(const NotifySignalAcknowledged&) override { throw std::runtime_error("boom"); }
    } throwing;
    LanFrame::Receive r =
        receiving(LanFrame::sealSignal(challenge, 1, key, framePage()), LanKeyRing({key}), 0, &throwing);
    // The status tells that the frame was accepted and handed over; an error inside the receiver
    // must neither change it nor reach the caller.
    EXPECT_EQ(LanFrame::receiveFrame(r).status(), LanReceiveStatus::delivered);
}

TEST(LanFrameReceive, StatusesHaveTheirEnumerationText) {
    EXPECT_EQ(toText(LanReceiveStatus::missingField), "LanReceiveStatus.missingField");
    EXPECT_EQ(toText(LanReceiveStatus::refusedByCrypto), "LanReceiveStatus.refusedByCrypto");
    EXPECT_EQ(toText(LanReceiveStatus::ackDelivered), "LanReceiveStatus.ackDelivered");
}

TEST(ChannelFilter, AllowsSelectedOrEmergencyChannels) {
    EXPECT_TRUE(channelFilterAllows({"a", "b"}, std::nullopt, {"b"}));
    EXPECT_FALSE(channelFilterAllows({"a"}, std::nullopt, {"b"}));
    EXPECT_TRUE(channelFilterAllows({"e"}, QStringLiteral("e"), {}));
    // A null emergency id must not match a channel whose name is empty.
    EXPECT_FALSE(channelFilterAllows({""}, QString(), {}));
    // With no channels there is nothing to match, even though "e" is both selected and the
    // emergency channel.
    EXPECT_FALSE(channelFilterAllows({}, QStringLiteral("e"), {"e"}));
}
