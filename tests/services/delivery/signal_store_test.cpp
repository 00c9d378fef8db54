#include "services/delivery/signal_store.h"

#include "services/delivery/delivery_coordinator.h"
#include "signal_fixtures.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

using corvane::models::NotifySignalBroadcasted;
using corvane::models::SeededSignal;
using corvane::services::DeliveryCoordinator;
using corvane::services::SignalStore;
using namespace corvane::testing;

namespace {

struct Fixture {
    DeliveryCoordinator coordinator;
    QString emergency = QStringLiteral("emergency");
    SignalStore store{&coordinator, [this] { return emergency; }};

    void arrive(const NotifySignalBroadcasted& s) { coordinator.deliverSignal(s); }
    void settle() {
        QSignalSpy drained(&coordinator, &DeliveryCoordinator::drained);
        QCoro::waitFor(coordinator.dispose());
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

    f.store.seed({SeededSignal(page("old", {"master", "emergency"}), false, {})});
    EXPECT_EQ(ids(f.store.signalsFor("master")), QStringList{"live"}) << "a history entry naming it is skipped whole";
    EXPECT_EQ(changed.count(), 1);
}

TEST(SignalStore, SeedFilesOnceSortsByCreatedAndRecordsAcknowledgers) {
    Fixture f;
    f.arrive(page("s2", {"c"}, 2000));
    f.settle();
    QSignalSpy changed(&f.store, &SignalStore::changed);
    f.store.seed({
        SeededSignal(page("s1", {"c"}, 1000), true, "Front desk"),
        SeededSignal(page("s2", {"c"}, 2000), false, {}),  // already filed live
        SeededSignal(page("s3", {"c"}, 3000), true, {}),   // acknowledged without a name
        SeededSignal(page("none", {}, 4000), true, "x"),   // no channels: skipped
        SeededSignal(page("quiet", {"c"}, 5000, "status;"), false, {}),
    });
    EXPECT_EQ(changed.count(), 1) << "one notification per seed";
    EXPECT_EQ(ids(f.store.signalsFor("c")), (QStringList{"s3", "s2", "s1"}));
    EXPECT_TRUE(f.store.isAcked("s1"));
    EXPECT_EQ(f.store.ackerName("s1"), QString("Front desk"));
    EXPECT_TRUE(f.store.isAcked("s3"));
    EXPECT_EQ(f.store.ackerName("s3"), std::nullopt);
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
    EXPECT_EQ(ids(f.store.recent()), (QStringList{"new", "mid", "old", "undated2", "undated1"}));
    EXPECT_EQ(ids(f.store.recent(2)), (QStringList{"new", "mid"}));
}

TEST(SignalStore, AnEarlyAcknowledgementIsRememberedAndALaterOneChangesNothing) {
    Fixture f;
    QSignalSpy changed(&f.store, &SignalStore::changed);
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
    f.store.seed({SeededSignal(page("s2", {"c"}, 1), true, "x")});
    EXPECT_TRUE(f.store.recent().isEmpty());
    EXPECT_FALSE(f.store.isAcked("s2"));
}
