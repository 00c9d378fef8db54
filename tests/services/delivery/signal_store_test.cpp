/*
 * Feeds a SignalStore through a real DeliveryCoordinator and checks what it keeps: a capped
 * history per channel, acknowledgements, and the pages heard live. Live arrivals are queued, so a
 * test lets them arrive, calls settle and then reads the store. Settling disposes the coordinator,
 * which drops whatever comes later, so live input has to come first. seed goes straight to the
 * store and still works afterwards.
 */
#include "services/delivery/signal_store.h"

#include "services/delivery/delivery_coordinator.h"
#include "signal_fixtures.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

#include <functional>

using corvane::models::NotifySignalBroadcasted;
using corvane::models::SeededSignal;
using corvane::services::DeliveryCoordinator;
using corvane::services::SignalStore;
using namespace corvane::testing;

namespace {

// The store takes the coordinator's address and a lambda reading emergency, so both are declared
// before it: they are built first and destroyed last.
struct Fixture {
    DeliveryCoordinator coordinator;
    QString emergency = QStringLiteral("emergency");
    SignalStore store{&coordinator, [this] { return emergency; }};

    void arrive(const NotifySignalBroadcasted& s) { coordinator.deliverSignal(s); }
    // Dispose still delivers what was accepted and then refuses more, so this belongs after the
    // last arrival.
    void settle() {
        QSignalSpy drained(&coordinator, &DeliveryCoordinator::drained);
        corvane::testing::awaitTask(coordinator.dispose());
    }
};

QStringList ids(const QList<NotifySignalBroadcasted>& list) {
    QStringList out;
    for (const auto& s : list) out << s.signalId();
    return out;
}

}  // namespace

TEST(SignalStore, CapsEachChannelAtThirtyNewestArrivedFirst) {
    Fixture f;
    // With thirty more pages on channel a this one is the 31st there and falls out. Channel b has
    // its own cap and holds nothing else.
    f.arrive(page("both", {"a", "b"}));
    for (int i = 0; i < SignalStore::kCapPerChannel; ++i) f.arrive(page(QString("a%1").arg(i), {"a"}));
    f.settle();
    const auto a = f.store.signalsFor("a");
    ASSERT_EQ(a.size(), SignalStore::kCapPerChannel);
    EXPECT_EQ(a.first().signalId(), "a29");
    EXPECT_FALSE(ids(a).contains("both")) << "the oldest of channel a went";
    EXPECT_EQ(ids(f.store.signalsFor("b")), QStringList{"both"}) << "channel b keeps it";
    EXPECT_TRUE(f.store.signalsFor("none").isEmpty());
}

TEST(SignalStore, EmergencyPagesAreNotKept) {
    Fixture f;
    QSignalSpy changed(&f.store, &SignalStore::changed);
    f.arrive(page("live", {"master", "emergency"}));
    f.settle();
    EXPECT_EQ(ids(f.store.signalsFor("master")), QStringList{"live"});
    EXPECT_TRUE(f.store.signalsFor("emergency").isEmpty());

    // A live page is filed under its other channels, but a seeded one is left out of master too.
    // Nothing is filed, so changed stays at the one signal from the live page.
    f.store.seed({SeededSignal(page("old", {"master", "emergency"}), false, {})});
    EXPECT_EQ(ids(f.store.signalsFor("master")), QStringList{"live"}) << "a history entry naming it is skipped whole";
    EXPECT_EQ(changed.count(), 1);
}

TEST(SignalStore, SeedFilesOnceSortsByCreatedAndRecordsAcknowledgers) {
    Fixture f;
    f.arrive(page("s2", {"c"}, 2000));
    f.settle();
    // Watching starts after settle, so the live arrival of s2 is not counted.
    QSignalSpy changed(&f.store, &SignalStore::changed);
    f.store.seed({
        SeededSignal(page("s1", {"c"}, 1000), true, "Front desk"),
        SeededSignal(page("s2", {"c"}, 2000), false, {}),  // already filed live
        SeededSignal(page("s3", {"c"}, 3000), true, {}),   // acknowledged without a name
        SeededSignal(page("none", {}, 4000), true, "x"),   // no channels: skipped
        SeededSignal(page("quiet", {"c"}, 5000, "status;"), false, {}),
    });
    EXPECT_EQ(changed.count(), 1) << "one notification per seed";
    // Newest created first. The quiet status page, at 5000, would lead the list if it were filed.
    EXPECT_EQ(ids(f.store.signalsFor("c")), (QStringList{"s3", "s2", "s1"}));
    EXPECT_TRUE(f.store.isAcked("s1"));
    EXPECT_EQ(f.store.ackerName("s1"), QString("Front desk"));
    EXPECT_TRUE(f.store.isAcked("s3"));
    // An acknowledgement without a name still counts as one; only the name is absent.
    EXPECT_EQ(f.store.ackerName("s3"), std::nullopt);
    // The skipped entry leaves no acknowledgement behind either.
    EXPECT_FALSE(f.store.isAcked("none"));
}

TEST(SignalStore, RecentOrdersByCreatedThenLatestArrivalAndHonoursTheLimit) {
    Fixture f;
    f.arrive(page("old", {"a"}, 1000));
    f.arrive(page("undated1", {"a"}));
    f.arrive(page("new", {"b", "a"}, 9000));
    f.arrive(page("undated2", {"b"}));
    f.arrive(page("mid", {"b"}, 5000));
    f.settle();
    // Dated pages come first, 9000, 5000, 1000, then the undated ones with the latest arrival
    // leading. The page on both channels is listed once.
    EXPECT_EQ(ids(f.store.recent()), (QStringList{"new", "mid", "old", "undated2", "undated1"}));
    EXPECT_EQ(ids(f.store.recent(2)), (QStringList{"new", "mid"}));
}

TEST(SignalStore, AnEarlyAcknowledgementIsRememberedAndALaterOneChangesNothing) {
    Fixture f;
    QSignalSpy changed(&f.store, &SignalStore::changed);
    // The acknowledgement is kept by signal id before its page exists, and applies once the page
    // arrives.
    f.coordinator.deliverAck(ack("s1", "Room 2"));
    f.arrive(page("s1", {"c"}));
    f.settle();
    EXPECT_TRUE(f.store.isAcked("s1"));
    EXPECT_EQ(f.store.ackerName("s1"), QString("Room 2"));
    EXPECT_EQ(changed.count(), 2);
}

TEST(SignalStore, DisposeStopsFilling) {
    Fixture f;
    f.store.dispose();
    f.arrive(page("s1", {"c"}));
    f.settle();
    // A disposed store ignores seeding as well, both the page and its acknowledgement.
    f.store.seed({SeededSignal(page("s2", {"c"}, 1), true, "x")});
    EXPECT_TRUE(f.store.recent().isEmpty());
    EXPECT_FALSE(f.store.isAcked("s2"));
}

TEST(SignalStore, ALongRunKeepsItsBookkeepingBounded) {
    Fixture f;
    // A page on two channels keeps its arrival number while either holds it.
    f.arrive(page("both", {"a", "b"}));
    for (int i = 0; i < 2000; ++i) f.arrive(page(QString("a%1").arg(i), {"a"}));
    // Acknowledgements of pages this store never held, and one of a held page.
    for (int i = 0; i < 5000; ++i) f.coordinator.deliverAck(ack(QString("gone%1").arg(i), "Desk"));
    // Placed between the two floods on purpose: 3000 newer acknowledgements follow, and this one
    // must survive because its page is still held, not because it is recent.
    f.coordinator.deliverAck(ack("both", "Room 1"));
    for (int i = 0; i < 3000; ++i) f.coordinator.deliverAck(ack(QString("late%1").arg(i), "Desk"));
    f.settle();

    EXPECT_EQ(f.store.trackedSignals(), SignalStore::kCapPerChannel + 1) << "channel a's 30 and the page b holds";
    // These pages are undated, so arrival alone orders them, and the first to come must be last.
    EXPECT_EQ(ids(f.store.recent()).last(), "both") << "its arrival number still orders it";
    // 8001 acknowledgements went in. The limit is twice kAckMemory, so the store need not trim at
    // each arrival.
    EXPECT_LE(f.store.rememberedAcks(), 2 * SignalStore::kAckMemory);
    EXPECT_TRUE(f.store.isAcked("both")) << "a held page keeps its acknowledgement";
    EXPECT_EQ(f.store.ackerName("both"), QString("Room 1"));
    EXPECT_TRUE(f.store.isAcked("late2999")) << "the newest are remembered";
    EXPECT_FALSE(f.store.isAcked("gone0")) << "the oldest of pages never held are forgotten";

    // An acknowledgement that came early, among the newest, still counts when its page comes.
    Fixture g;
    // A new fixture, since the first coordinator is disposed. This one and the kAckMemory - 1
    // after it fill the memory exactly, which makes it the oldest that must still be kept.
    g.coordinator.deliverAck(ack("early", "Room 3"));
    for (int i = 0; i < SignalStore::kAckMemory - 1; ++i) g.coordinator.deliverAck(ack(QString("x%1").arg(i), ""));
    g.arrive(page("early", {"c"}));
    g.settle();
    EXPECT_EQ(g.store.ackerName("early"), QString("Room 3"));
}

namespace {

// The copy as the backend's hub sends it: with when the backend received it.
NotifySignalBroadcasted receivedAt(const NotifySignalBroadcasted& p, qint64 receivedMs) {
    corvane::models::SignalFields f = p.fields();
    // Only the received time is added: created stays the sender's, so a test can set the two
    // against each other.
    f.received = corvane::models::Timestamp::fromMSecs(receivedMs);
    return NotifySignalBroadcasted(f, p.id());
}

}  // namespace

// The pages heard live before a main screen listens: however many ordinary pages come
// after an unanswered emergency, the newest emergency stays among them (in the order the
// backend received them, else the order they came); an answered one, or one a newer
// emergency ended, is pushed out like any page.
TEST(SignalStore, TheLiveListKeepsTheNewestUnansweredEmergency) {
    // before is a function because each row runs on a fresh Fixture. An empty kept means that no
    // emergency should remain.
    struct Row {
        const char* name;
        std::function<void(Fixture&)> before;  // what comes ahead of the thirty pages
        QString kept;                          // the emergency still heard, or none
        QStringList gone;
    };
    const Row rows[] = {
        {"one emergency", [](Fixture& f) { f.arrive(page("sos", {"emergency"}, 1000)); }, "sos", {}},
        {"two emergencies: the newer stays",
         [](Fixture& f) {
             f.arrive(page("sos-old", {"emergency"}, 1000));
             f.arrive(page("sos-new", {"emergency"}, 2000));
         },
         "sos-new",
         {"sos-old"}},
        {"the newer by when the backend received it, though it came first",
         [](Fixture& f) {
             // Arrival order and created time both favour sos-old; only the received times, 2000
             // against 1000, make sos-new the newer.
             f.arrive(receivedAt(page("sos-new", {"emergency"}, 1000), 2000));
             f.arrive(receivedAt(page("sos-old", {"emergency"}, 2000), 1000));
         },
         "sos-new",
         {"sos-old"}},
        {"the senders' stamps decide nothing: without the backend's order, the one that came last",
         [](Fixture& f) {
             // By created time this one would win, 120000 against 1000. Neither has a received
             // time, so the later arrival stays.
             f.arrive(page("sos-first", {"emergency"}, 120'000));
             f.arrive(page("sos-last", {"emergency"}, 1000));
         },
         "sos-last",
         {"sos-first"}},
        {"answered elsewhere",
         [](Fixture& f) {
             f.arrive(page("sos", {"emergency"}, 1000));
             // The answer comes ahead of the thirty pages, so the emergency has no protected place
             // when the list fills up.
             f.coordinator.deliverAck(ack("sos", "Desk"));
         },
         {},
         {"sos"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        row.before(f);
        // With an emergency keeping its place, thirty pages are one too many: p0 goes and p1
        // stays. In the answered row the emergency itself makes room, so p0 is not checked there.
        for (int i = 0; i < 30; ++i) f.arrive(page(QString("p%1").arg(i), {"master"}, 3000 + i));
        f.settle();
        QStringList heard;
        for (const SignalStore::Heard& h : f.store.heardLive()) heard << h.page.signalId();
        EXPECT_LE(heard.size(), SignalStore::kHeardMemory);
        EXPECT_TRUE(heard.contains("p29")) << "the newest page";
        if (!row.kept.isEmpty()) {
            EXPECT_TRUE(heard.contains(row.kept)) << heard.join(',').toStdString();
            EXPECT_TRUE(heard.contains("p1")) << "only the oldest other page made room";
            EXPECT_FALSE(heard.contains("p0"));
        }
        for (const QString& id : row.gone) EXPECT_FALSE(heard.contains(id)) << id.toStdString();
        // heardLive and the channel history are separate: an emergency can be held in the first
        // and never show in the second.
        EXPECT_TRUE(f.store.signalsFor("emergency").isEmpty()) << "the emergency stays out of the history";
    }
}
