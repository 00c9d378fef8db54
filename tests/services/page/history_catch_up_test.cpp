// A computer that was away catches up from the history seed, end to end with two
// full sessions of the sample office: one whose session was closed and opened
// again from its stores, and one cut from the hub and the local network that
// comes back within the re-seed cooldown of its last seed.

#include "models/people/presence.h"
#include "services/delivery/signal_store.h"
#include "services/hub/hub_connection_service.h"
#include "services/page/history_seeding.h"
#include "services/page/page_hub_wiring.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/office_harness.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

#include <QCoroTask>

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

class HistoryCatchUpTest : public ::testing::Test {
protected:
    HistoryCatchUpTest()
        : office(OfficeHarness::sampleComputers(2), [](const QString& why) { ADD_FAILURE() << why.toStdString(); }) {}

    void SetUp() override {
        OfficeHarness::Options options;
        options.mainScreen = false;
        options.seedHistory = true;
        ASSERT_TRUE(office.start(options));
        // Both follow the front desk; the selection is kept in each computer's stores.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(corvane::testing::awaitTask(
                office.session(i).service->selectChannels(corvane::testing::testPass(), {SampleOffice::master})));
    }

    OfficeSession& sender() { return office.session(0); }
    OfficeSession& away() { return office.session(1); }

    QString sendOnMaster(const QString& text) {
        services::PageRequest request;
        request.message = text;
        request.channelIdOverride = SampleOffice::master;
        const services::PageSendResult result = corvane::testing::awaitTask(sender().service->sendPage(request));
        EXPECT_TRUE(result.posted) << text.toStdString();
        return result.signalId;
    }

    // A patient moved: a quiet status page on the front desk's channel.
    void movePatient(int number) {
        const models::Timestamp now = sender().service->netNow();
        const models::Presence presence({.kind = models::PresenceKind::patient,
                                         .n = number,
                                         .name = QStringLiteral("Patient %1").arg(number),
                                         .room = QStringLiteral("Room 1"),
                                         .since = now,
                                         .movedAt = now});
        EXPECT_TRUE(corvane::testing::awaitTask(sender().service->broadcastPresence(std::nullopt, presence)));
    }

    QStringList heldOnMaster() {
        QStringList ids;
        for (const auto& page : away().store->signalsFor(SampleOffice::master)) ids << page.signalId();
        return ids;
    }

    bool holdsAll(const QStringList& ids) {
        const QStringList held = heldOnMaster();
        return std::all_of(ids.begin(), ids.end(), [&](const QString& id) { return held.contains(id); });
    }

    OfficeHarness office;
};

// The seed reads the last pages of each channel, quiet presence pages among them: every
// page sent while closed within those is held, the older ones are beyond its reach.
TEST_F(HistoryCatchUpTest, AReopenedSessionHoldsThePagesSentWhileClosedWithinTheSeedsReach) {
    office.closeSession(away());
    QStringList older;
    for (int i = 0; i < 6; ++i) older << sendOnMaster(QStringLiteral("Earlier %1").arg(i));
    const int quiet = 10;
    for (int i = 0; i < quiet; ++i) movePatient(i + 1);
    QStringList recent;
    const int pages = services::HistorySeeding::kSeedCount - quiet;
    for (int i = 0; i < pages; ++i) recent << sendOnMaster(QStringLiteral("Later %1").arg(i));

    ASSERT_TRUE(office.reopenSession(away()));
    ASSERT_TRUE(OfficeHarness::waitFor([&] { return holdsAll(recent); }))
        << "held " << heldOnMaster().join(u' ').toStdString() << "\nrecent " << recent.join(u' ').toStdString()
        << "\nolder " << older.join(u' ').toStdString();
    for (const QString& id : older) EXPECT_FALSE(heldOnMaster().contains(id));
}

// Cut from both paths right after its seed, it misses pages that no seed has read yet;
// back within the cooldown, the re-seed comes when the cooldown ends.
TEST_F(HistoryCatchUpTest, AComputerBackFromACutWithinTheCooldownCatchesUpWhenItEnds) {
    services::HubConnectionService& hub = away().service->hubWiring().hub();
    ASSERT_TRUE(hub.lastHistorySeedAt().has_value());
    const QDateTime seeded = *hub.lastHistorySeedAt();
    QDateTime now = seeded.addSecs(1);
    hub.setClock([&now] { return now; });
    hub.setRandom([](int) { return 0; });

    const int before = office.hubConnections();
    office.cutFromHub(away(), true);
    office.cutFromLan(away(), true);
    ASSERT_TRUE(OfficeHarness::waitFor([&] { return office.hubConnections() < before; }));
    QStringList missed;
    for (int i = 0; i < 5; ++i) missed << sendOnMaster(QStringLiteral("While away %1").arg(i));
    EXPECT_FALSE(holdsAll(missed));

    // Back a moment before the cooldown of its last seed ends.
    now = seeded.addMSecs(std::chrono::milliseconds(services::HubConnectionService::kReseedCooldown).count() - 200);
    office.cutFromHub(away(), false);
    office.cutFromLan(away(), false);
    ASSERT_TRUE(OfficeHarness::waitFor([&] { return office.hubConnections() == before; }));
    ASSERT_TRUE(OfficeHarness::waitFor([&] { return holdsAll(missed); })) << heldOnMaster().join(u' ').toStdString();
}

}  // namespace
}  // namespace corvane::testing
