// The bounds of what the account service keeps of activity uploads and heartbeats.

#include "backend/activity_store.h"
#include "backend/heartbeat_store.h"

#include <gtest/gtest.h>

namespace corvane::backend::testing {
namespace {

// Being 64-bit, this lets 30 * kDay, which is 2,592,000,000, be computed without overflowing a
// 32-bit int.
constexpr qint64 kDay = 24LL * 3600 * 1000;
constexpr qint64 kNow = 1'780'000'000'000;  // a fixed clock

// Goes through ActivityEvent::fromJson as an upload would. The result is dereferenced unchecked,
// so the arguments must make an event that parses; labelChars sets the length of "who" and so
// steers the event's size.
ActivityEvent event(const QString& id, qint64 t, const QString& device = QStringLiteral("d1"), int labelChars = 8) {
    Json j{
        {"id", toStd(id)}, {"t", t}, {"who", std::string(size_t(labelChars), 'w')}, {"typed", false}, {"ack", nullptr}};
    return *ActivityEvent::fromJson(j, device);
}

TEST(BackendActivityStore, KeepsWithinEachBoundAndDropsTheOldestFirst) {
    ActivityLimits limits;
    limits.maxEventsPerAccount = 10;
    // Lower than the account's 10, so a single device reaches its own bound while the account
    // still has room.
    limits.maxEventsPerDevice = 6;
    // Ten events of at most 200 bytes come to 2,000 bytes, far below 1 MiB, so the byte totals
    // never decide a case here.
    limits.maxBytesPerAccount = 1 << 20;
    limits.maxBytesPerDevice = 1 << 20;
    limits.maxEventBytes = 200;
    limits.keepMs = 30 * kDay;
    limits.aheadMs = kDay;
    struct Case {
        const char* name;
        std::function<void(ActivityStore&)> fill;
        std::function<void(const ActivityStore&)> check;
    };
    const std::vector<Case> cases = {
        {"count per account: the earliest events go",
         [&](ActivityStore& s) {
             // Times rise with i from kNow - 30 to kNow - 1. The last ten, e20 to e29, stay, two
             // for each of the five devices, so the device bound of 6 is not met.
             for (int i = 0; i < 30; ++i)
                 s.add(event(QStringLiteral("e%1").arg(i), kNow - 30 + i, QStringLiteral("d%1").arg(i % 5)), limits,
                       kNow);
         },
         [](const ActivityStore& s) {
             EXPECT_EQ(s.size(), 10);
             EXPECT_EQ(s.find(QStringLiteral("e19")), nullptr);
             EXPECT_NE(s.find(QStringLiteral("e20")), nullptr);
         }},
        {"count per device: one device cannot push out the others",
         [&](ActivityStore& s) {
             // This is the oldest event of the case. If the flood below were charged to the
             // account alone, dropping the oldest first would take this one; 6 from d1 plus this
             // one make 7, under 10.
             s.add(event(QStringLiteral("other"), kNow - 100, QStringLiteral("quiet")), limits, kNow);
             for (int i = 0; i < 40; ++i) s.add(event(QStringLiteral("n%1").arg(i), kNow - 50 + i), limits, kNow);
         },
         [](const ActivityStore& s) {
             EXPECT_EQ(s.countOf(QStringLiteral("d1")), 6);
             EXPECT_NE(s.find(QStringLiteral("other")), nullptr);
         }},
        {"size per event",
         [&](ActivityStore& s) {
             // The 300-character label alone is over the 200-byte event bound, so add returns
             // false and keeps nothing.
             EXPECT_FALSE(s.add(event(QStringLiteral("big"), kNow, QStringLiteral("d1"), 300), limits, kNow));
             EXPECT_TRUE(s.add(event(QStringLiteral("small"), kNow, QStringLiteral("d1"), 20), limits, kNow));
         },
         [](const ActivityStore& s) { EXPECT_EQ(s.size(), 1); }},
        {"age before the newest, and times far ahead",
         [&](ActivityStore& s) {
             // Accepted although 40 days old, because age counts back from the newest event held
             // and not from the clock. Adding "new" moves the cut to kNow - 30 days, which drops
             // this one and refuses "older" at 31 days. The order of the adds matters.
             EXPECT_TRUE(s.add(event(QStringLiteral("old"), kNow - 40 * kDay), limits, kNow));
             EXPECT_TRUE(s.add(event(QStringLiteral("new"), kNow), limits, kNow));
             EXPECT_FALSE(s.add(event(QStringLiteral("older"), kNow - 31 * kDay), limits, kNow));
             EXPECT_FALSE(s.add(event(QStringLiteral("ahead"), kNow + 2 * kDay), limits, kNow));
         },
         [](const ActivityStore& s) {
             EXPECT_EQ(s.size(), 1);
             EXPECT_NE(s.find(QStringLiteral("new")), nullptr);
         }},
        {"an event sent again replaces its copy and changes owner",
         [&](ActivityStore& s) {
             s.add(event(QStringLiteral("p"), kNow), limits, kNow);
             // Same id, other device: the copy takes over the entry, so d1's count must fall to 0
             // as d2's rises to 1.
             ActivityEvent acked = event(QStringLiteral("p"), kNow, QStringLiteral("d2"));
             acked.ack = kNow + 5000;
             s.add(acked, limits, kNow);
         },
         [](const ActivityStore& s) {
             EXPECT_EQ(s.size(), 1);
             EXPECT_EQ(s.find(QStringLiteral("p"))->ack, kNow + 5000);
             EXPECT_EQ(s.countOf(QStringLiteral("d1")), 0);
             EXPECT_EQ(s.countOf(QStringLiteral("d2")), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityStore store;
        c.fill(store);
        c.check(store);
        // The running byte total must equal a fresh sum over the kept events after drops, refusals
        // and replacements alike.
        qint64 bytes = 0;
        for (const ActivityEvent& e : store.all()) bytes += e.bytes;
        EXPECT_EQ(store.bytes(), bytes);
    }
}

TEST(BackendActivityStore, TheApplicationsUploadsAreKeptWhole) {
    // 100 uploads of 200 events, one every 300 s, with the default bounds.
    ActivityStore store;
    // Later uploads carry older times, so each batch goes in behind those already held. The oldest
    // event is 99 * 300,000 + 199 ms back, a little over eight hours.
    for (int b = 0; b < 100; ++b)
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(
                store.add(event(QStringLiteral("%1-%2").arg(b).arg(i), kNow - b * 300000 - i, QStringLiteral("d"), 40),
                          ActivityLimits{}, kNow));
    EXPECT_EQ(store.size(), 20000);
    int inLastHour = 0;
    store.forEachBetween(kNow - 3600000, kNow, [&](const ActivityEvent&) { ++inLastHour; });
    // Batches 0 to 11 lie wholly inside the hour. Batch 12 adds just its first event, at exactly
    // kNow - 3,600,000, so both ends of the range are inclusive.
    EXPECT_EQ(inLastHour, 12 * 200 + 1);
}

TEST(BackendHeartbeatStore, KeepsTheLatestPerDeviceWithinTheDeviceCountAndAge) {
    HeartbeatLimits limits;
    limits.maxDevicesPerAccount = 3;
    limits.keepMs = kDay;
    HeartbeatStore store;
    // Five devices heard one millisecond apart against a bound of 3 leave h2, h3 and h4.
    for (int i = 0; i < 5; ++i)
        store.record(QStringLiteral("a"), QStringLiteral("h%1").arg(i), Json{{"n", i}}, limits, kNow + i);
    store.record(QStringLiteral("a"), QStringLiteral("h2"), Json{{"n", 22}}, limits, kNow + 10);
    store.record(QStringLiteral("b"), QStringLiteral("h0"), Json{{"n", 100}}, limits, kNow);
    EXPECT_EQ(store.count(QStringLiteral("a")), 3);
    EXPECT_FALSE(store.latest(QStringLiteral("a"), QStringLiteral("h1")));
    // With value_or, a missing heartbeat compares as null and fails the expectation instead of
    // being dereferenced.
    EXPECT_EQ(store.latest(QStringLiteral("a"), QStringLiteral("h2")).value_or(Json()), (Json{{"n", 22}}));
    // A day later only the device heard now is left in that account.
    store.record(QStringLiteral("a"), QStringLiteral("h9"), Json{{"n", 9}}, limits, kNow + 2 * kDay);
    EXPECT_EQ(store.count(QStringLiteral("a")), 1);
    // The total is h9 in account a and h0 in account b. b's heartbeat is just as old, but a record
    // in a lets go only of a's devices.
    EXPECT_EQ(store.count(), 2);
}

}  // namespace
}  // namespace corvane::backend::testing
