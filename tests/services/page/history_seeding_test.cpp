// History seeding and the room-state history against the local backend:
// which channels are read, sharing a pass, and screening into the refusal record.

#include "services/delivery/signal_store.h"
#include "services/page/page_fixture.h"
#include "services/stores/refusal_record_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using corvane::models::Json;
using corvane::models::SeededSignal;
using corvane::services::RefusalRecordStore;
using corvane::services::SignalStore;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;

namespace {

const QString kMaster = QString::fromLatin1(TestOffice::masterA);
const QString kEmergency = QString::fromLatin1(TestOffice::emergencyA);
const QString kUserChannel = QString::fromLatin1(TestOffice::userChannelA);
const QString kAccountChannel = QString::fromLatin1(TestOffice::accountChannelA);

// An empty `channel` still writes the `channelId` key, with an empty string as its value. That is
// the shape the screening test uses for a record that lists no channel.
SeededSignal recordOn(const QString& id, const QString& channel) {
    return SeededSignal::fromSignalListItem(
        Json{{"signalId", id.toStdString()}, {"channelId", channel.toStdString()}, {"message", "m"}});
}

// The order of the records is kept, so a comparison with this list checks the order as well as the
// ids.
QStringList idsOf(const QList<SeededSignal>& records) {
    QStringList ids;
    for (const auto& r : records) ids << r.signal().signalId();
    return ids;
}

}  // namespace

struct HistorySeedingTest : PageFixture {
    // Each added page is stamped one minute after the one before it, 09:00, 09:01 and so on, so
    // the order of the `addPage` calls is the order of age. `QTime` takes minutes 0 to 59, which
    // leaves room for 60 pages in one test.
    int minute = 0;
    void addPage(const QString& id, const QStringList& channels) {
        corvane::backend::Signal s;
        s.id = id;
        s.createdAt = QDateTime(QDate(2026, 12, 14), QTime(9, minute++), QTimeZone::utc());
        s.created = s.createdAt.toString(Qt::ISODateWithMs);
        s.message = QStringLiteral("page ") + id;
        s.channels = channels;
        // The page goes straight into the backend's account state and not through a send, so it
        // adds nothing to the recorded requests that the tests count.
        backend->state().account(QString::fromLatin1(TestOffice::accountA))->addPage(s);
    }
    QList<Json> signalQueries() const {
        QList<Json> out;
        // Other reads use the same `/query` path, so only the message name tells a signal query
        // apart.
        for (const auto& r : backend->requestsTo(QStringLiteral("/query")))
            if (r.messageName() == QLatin1String("QuerySignalList")) out << bodyOf(r);
        return out;
    }
};

// The five pages cover one outcome each. `p-master` and `p-user` are on channels that are read.
// `p-casing` lists the master channel in upper case first, and is kept but recorded. `p-elsewhere`
// comes back for the master channel but lists the account channel first, and is refused.
// `p-emergency` sits on a channel the seed does not ask for.
TEST_F(HistorySeedingTest, SeedsEachFollowedChannelOnceAndScreensWrongChannels) {
    addPage("p-master", {kMaster});
    addPage("p-user", {kUserChannel});
    addPage("p-casing", {kMaster.toUpper(), kMaster});
    addPage("p-elsewhere", {kAccountChannel, kMaster});
    addPage("p-emergency", {kEmergency});
    service->session().setSelectedChannels({kUserChannel});

    SignalStore store(&service->coordinator(), [] { return kEmergency; });
    // Both seeds are started before either is awaited. The second therefore finds the first under
    // way and joins it, which is why two channels give two queries below and not four.
    auto first = service->seedSignalHistory(&store);
    auto second = service->seedSignalHistory(&store);
    corvane::testing::awaitTask(std::move(first));
    corvane::testing::awaitTask(std::move(second));

    const QList<Json> queries = signalQueries();
    ASSERT_EQ(queries.size(), 2);
    QStringList asked;
    for (const Json& q : queries) {
        asked << QString::fromStdString(q["ChannelId"].get<std::string>());
        EXPECT_EQ(q["NumberOfLastSignals"], 20);
        EXPECT_EQ(q["SinceCurrentTimeInSeconds"], 0);
    }
    // The order in which channels are read is not part of the expectation, so both lists are
    // sorted before they are compared.
    asked.sort();
    QStringList want{kMaster, kUserChannel};
    want.sort();
    EXPECT_EQ(asked, want);

    QStringList seeded;
    for (const auto& page : store.recent()) seeded << page.signalId();
    seeded.sort();
    EXPECT_EQ(seeded, (QStringList{"p-casing", "p-master", "p-user"}));

    const auto record = RefusalRecordStore(prefs).read();
    // One entry comes from `p-casing` and one from `p-elsewhere`. A casing record counts here
    // although its page was kept, so this total is not the number of dropped pages.
    ASSERT_EQ(record.total, 2);
    EXPECT_EQ(record.countInWindow(corvane::services::RefusalKind::casing), 1);
    EXPECT_EQ(record.countInWindow(corvane::services::RefusalKind::mismatch), 1);
    EXPECT_TRUE(service->history().lastHistorySeedAt().has_value());
    EXPECT_EQ(service->history().historyStore(), &store);
    // The hub's re-seed after a reconnect shares the cooldown and seeds the same store.
    EXPECT_TRUE(service->hubWiring().hub().lastHistorySeedAt().has_value());
    EXPECT_FALSE(service->hubWiring().hub().seedInFlight());
    // The earlier pass has ended, so this one has nothing to join and reads both channels again: 2
    // + 2 = 4 queries.
    EXPECT_TRUE(corvane::testing::awaitTask(service->history().reseed()));
    EXPECT_EQ(signalQueries().size(), 4);
    // The store is a local built on the service's coordinator, so it is disposed here, while the
    // service is still alive; TearDown disposes the service afterwards.
    store.dispose();
}

TEST_F(HistorySeedingTest, AReconnectReseedsOnlyAfterASeedAndSharesThePassUnderWay) {
    auto& hub = service->hubWiring().hub();
    // The hub's waits end at once, so a re-seed that would first wait does not slow the test.
    hub.setWait([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    // The diagnostics lines show whether a reconnect got as far as announcing a re-seed, which the
    // query count alone could not tell.
    const auto reseedLines = [&] {
        int n = 0;
        for (const auto& entry : service->diagnostics().entries())
            if (entry.text.startsWith(QStringLiteral("reconnect re-seed"))) ++n;
        return n;
    };
    // Never seeded: no pass, not even a line, and nothing left marked in flight.
    hub.handleReconnected(QStringLiteral("c1"));
    EXPECT_EQ(reseedLines(), 0);
    EXPECT_FALSE(hub.seedInFlight());
    EXPECT_TRUE(signalQueries().isEmpty());

    SignalStore store(&service->coordinator(), [] { return kEmergency; });
    corvane::testing::awaitTask(service->seedSignalHistory(&store));
    // The size of a pass is measured and not written as a number. It must be above zero, or the
    // check for twice that size at the end would also hold if nothing had been read.
    const qsizetype onePass = signalQueries().size();
    ASSERT_GT(onePass, 0);
    // A re-seed and a seed asked for meanwhile run one pass between them.
    auto reseed = service->history().reseed();
    auto seed = service->seedSignalHistory(&store);
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(reseed)));
    corvane::testing::awaitTask(std::move(seed));
    // One pass belongs to the first seed and one is shared by the re-seed and the seed asked for
    // meanwhile. Separate passes would make it three times `onePass`.
    EXPECT_EQ(signalQueries().size(), 2 * onePass);
    store.dispose();
}

TEST_F(HistorySeedingTest, ScreeningKeepsUnlistedAndCasingRecords) {
    // Four records are screened as if read for the master channel: an exact match, one with an
    // empty channel, one that differs in casing, and one on another channel. Only the last is
    // dropped.
    const QList<SeededSignal> records{recordOn("same", kMaster), recordOn("none", QString()),
                                      recordOn("casing", kMaster.toUpper()), recordOn("other", kUserChannel)};
    EXPECT_EQ(idsOf(service->history().screenSeededRecords(kMaster, records)), (QStringList{"same", "none", "casing"}));
    const auto record = RefusalRecordStore(prefs).read();
    // The empty channel leaves no entry. The list is newest first: `other` was screened after
    // `casing`, so it is at index 0.
    ASSERT_EQ(record.recent.size(), 2);
    EXPECT_EQ(record.recent[0].signalId, "other");
    EXPECT_EQ(record.recent[0].expectedChannelId, kMaster);
    EXPECT_EQ(record.recent[0].actualChannelId, kUserChannel);
    EXPECT_EQ(record.recent[1].kind, "casing");
}

TEST_F(HistorySeedingTest, NoSelectedChannelMeansNoPassAndNoQuery) {
    // The first test shows the master channel being read although only the user channel was set,
    // so emptying the selection is not enough; the system channel ids are cleared too.
    service->session().masterChannelId.reset();
    service->session().emergencyChannelId.reset();
    service->session().setSelectedChannels({});
    ASSERT_TRUE(service->session().selectedChannels().isEmpty());
    // No store is needed, because the pass answers false before it makes any query.
    EXPECT_FALSE(corvane::testing::awaitTask(service->history().runSeed(nullptr)));
    EXPECT_TRUE(backend->requestsTo(QStringLiteral("/query")).isEmpty());
}

TEST_F(HistorySeedingTest, RoomStateHistoryReadsFiftyNewestFirst) {
    addPage("older", {kMaster});
    addPage("newer", {kMaster});
    // With no channel given, the read falls back to the session's master channel, as the
    // `ChannelId` check below shows.
    const auto history = corvane::testing::awaitTask(service->history().roomStateHistory(std::nullopt));
    EXPECT_EQ(idsOf(history), (QStringList{"newer", "older"}));
    ASSERT_EQ(signalQueries().size(), 1);
    EXPECT_EQ(signalQueries()[0]["NumberOfLastSignals"], 50);
    EXPECT_EQ(signalQueries()[0]["ChannelId"], TestOffice::masterA);

    // Without a master id the fallback has nothing to ask for: the answer is empty and the query
    // count stays at 1.
    service->session().masterChannelId.reset();
    EXPECT_TRUE(corvane::testing::awaitTask(service->history().roomStateHistory(std::nullopt)).isEmpty());
    EXPECT_EQ(signalQueries().size(), 1);
}
