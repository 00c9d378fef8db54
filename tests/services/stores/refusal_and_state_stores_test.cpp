/*
 * Checks the stores for refused signals, for presence and for room states against an in-memory
 * preference store. Clocks are passed in where time matters, so ages and ordering are exact.
 * Several tests write raw text under a store's key and read it back through the store, because
 * stored data may be damaged and one bad entry must not spoil the others. The failure switches
 * show that existing data survives when reads or writes fail.
 */
#include "services/stores/presence_store.h"
#include "services/stores/refusal_record_store.h"
#include "services/stores/room_state_store.h"

#include "platform/preferences/memory_preference_store.h"

#include <gtest/gtest.h>

#include <limits>

using corvane::models::Presence;
using corvane::models::PresenceKind;
using corvane::models::RoomStateButton;
using corvane::models::Timestamp;
using corvane::platform::MemoryPreferenceStore;
using namespace corvane::services;

namespace {

constexpr qint64 kHourMs = 3600 * 1000;
// A fixed present moment; the ages in the presence tests are counted back from it.
const Timestamp kNow = Timestamp::fromMSecs(1'800'000'000'000);

// Takes fractions, so hoursAgo(0.5) is 1,800,000 ms before kNow. The cast drops any part of a
// millisecond.
Timestamp hoursAgo(double h) { return Timestamp::fromMSecs(kNow.msecs() - static_cast<qint64>(h * kHourMs)); }

// Sets both times to the same moment, so a single argument decides which of two entries is newer
// and how old it is.
Presence staff(const QString& name, Timestamp movedAt, bool gone = false) {
    return Presence({.kind = PresenceKind::staff,
                     .name = name,
                     .room = QStringLiteral("Room 1"),
                     .since = movedAt,
                     .movedAt = movedAt,
                     .gone = gone});
}

// A patient is identified by a number and not by a name, which is what a reset of the numbers is
// about.
Presence storedPatient(int n, Timestamp movedAt) {
    return Presence({.kind = PresenceKind::patient,
                     .n = n,
                     .room = QStringLiteral("Room 2"),
                     .since = movedAt,
                     .movedAt = movedAt});
}

}  // namespace

TEST(RefusalRecordStore, KeepsTwentyNewestAndCountsEveryRefusal) {
    MemoryPreferenceStore prefs;
    int tick = 0;
    // Each reading of the clock is a second later than the last, so the records have distinct
    // times. The lambda holds tick by reference, so tick must be declared before the store.
    RefusalRecordStore store(prefs, [&] { return Timestamp::fromMSecs(1'700'000'000'000 + 1000 * tick++); });
    // One more than the limit of twenty. Multiples of three are recorded as casing: 0, 3 up to 18,
    // which makes seven before s0 is pushed out.
    for (int i = 0; i < 21; ++i)
        ASSERT_TRUE(store.record("acc", "actual", "expected", i % 3 ? RefusalKind::mismatch : RefusalKind::casing,
                                 QString("s%1").arg(i)));
    const RefusalRecord r = store.read();
    // The total counts refusals that are no longer in the list, so it goes on past the limit.
    EXPECT_EQ(r.total, 21);
    ASSERT_EQ(r.recent.size(), RefusalRecordStore::kRecentLimit);
    // The newest record is first. A new one goes in at the front and the oldest falls off the end.
    EXPECT_EQ(r.recent.first().signalId, "s20");
    EXPECT_EQ(r.recent.last().signalId, "s1") << "the oldest went";
    EXPECT_TRUE(r.hasOverflowed());
    EXPECT_EQ(r.countInWindow(RefusalKind::casing) + r.countInWindow(RefusalKind::mismatch), 20);
    EXPECT_EQ(r.countInWindow(RefusalKind::casing), 6);  // s3, s6 ... s18 (s0 was dropped)
}

TEST(RefusalRecordStore, ReadsStoredTextLeniently) {
    // The stored text with the total and the number of entries that should be read from it.
    struct Case {
        const char* stored;
        qint64 total;
        int entries;
    };
    for (const Case& c : {
             // A total given as the string "7" counts as 0, so numbers are not converted from
             // text. In the last case the total stays 3 although one of its three entries is
             // readable: an unknown kind and a bare number are skipped.
             Case{"", 0, 0},
             Case{"not json", 0, 0},
             Case{"[1,2]", 0, 0},
             Case{R"({"total":"7","recent":[]})", 0, 0},
             Case{R"({"total":3,"recent":[{"kind":"casing","at":"2026-01-01T10:00:00.000Z"},{"kind":"x"},5]})", 3, 1},
         }) {
        SCOPED_TRACE(c.stored);
        MemoryPreferenceStore prefs;
        ASSERT_TRUE(prefs.writeText(RefusalRecordStore::kKey, c.stored));
        const RefusalRecord r = RefusalRecordStore(prefs).read();
        EXPECT_EQ(r.total, c.total);
        EXPECT_EQ(r.recent.size(), c.entries);
    }
}

TEST(RefusalRecordStore, ATotalAtTheTopOfTheRangeDoesNotWrapRound) {
    MemoryPreferenceStore prefs;
    // This is the largest qint64, so adding one would overflow. The total has to stay there while
    // the new refusal is still added to the list.
    ASSERT_TRUE(prefs.writeText(RefusalRecordStore::kKey, R"({"total":9223372036854775807,"recent":[]})"));
    RefusalRecordStore store(prefs);
    ASSERT_TRUE(store.record("a", "x", "y", RefusalKind::mismatch, "s"));
    const RefusalRecord r = store.read();
    EXPECT_EQ(r.total, std::numeric_limits<qint64>::max());
    EXPECT_EQ(r.recent.size(), 1);
}

TEST(RefusalRecordStore, AFailingStoreRecordsNothing) {
    MemoryPreferenceStore prefs;
    RefusalRecordStore store(prefs);
    ASSERT_TRUE(store.record("a", "x", "y", RefusalKind::mismatch, "s"));
    // If the old record cannot be read, writing a new one would start again from zero and lose it.
    // The call must therefore fail before it writes.
    prefs.setFailReads(true);
    EXPECT_FALSE(store.record("a", "x", "y", RefusalKind::mismatch, "t"));
    prefs.setFailReads(false);
    prefs.setFailWrites(true);
    EXPECT_FALSE(store.record("a", "x", "y", RefusalKind::mismatch, "u"));
    prefs.setFailWrites(false);
    // Of three attempts only the first succeeded; neither the failed read nor the failed write
    // changed the stored text.
    EXPECT_EQ(store.read().total, 1) << "what was stored is kept";
}

TEST(PresenceStore, KeysByContentPrunesOldAndStoresOnlyNewerMoves) {
    MemoryPreferenceStore prefs;
    PresenceStore store(prefs, [] { return kNow; });
    // A member name that disagrees with its content.
    corvane::models::Json stored = corvane::models::Json::object();
    // The entry is found under "s:Ana", built from its kind and name, whatever key it was stored
    // under. Otherwise a later move of Ana would not meet this entry.
    stored["wrong-name"] = staff("Ana", hoursAgo(1)).toJson();
    // The two gone entries lie on either side of the age limit, which is therefore somewhere from
    // 19 to 21 hours.
    stored["s:Old"] = staff("Old", hoursAgo(21), true).toJson();
    stored["s:Recent"] = staff("Recent", hoursAgo(19), true).toJson();
    // A string where an object belongs; it is passed over and the valid entries beside it are
    // still read.
    stored["broken"] = "x";
    ASSERT_TRUE(prefs.writeText(PresenceStore::kKey, QString::fromStdString(stored.dump())));

    const auto all = store.all();
    EXPECT_TRUE(all.contains("s:Ana"));
    EXPECT_FALSE(all.contains("wrong-name"));
    EXPECT_FALSE(all.contains("s:Old")) << "gone 21 hours ago";
    EXPECT_TRUE(all.contains("s:Recent")) << "gone 19 hours ago";

    // value() is the answer of a call that worked: false means the move was not stored, not that
    // the store failed. Equal times count as already known, so a repeated message changes nothing.
    EXPECT_FALSE(store.apply(staff("Ana", hoursAgo(1))).value()) << "same moved-at time is not newer";
    EXPECT_TRUE(store.apply(staff("Ana", hoursAgo(0.5))).value());
    EXPECT_EQ(store.all().constFind("s:Ana")->movedAt(), hoursAgo(0.5));
}

TEST(PresenceStore, PatientsMovedBeforeANumbersResetAreRefused) {
    MemoryPreferenceStore prefs;
    PresenceStore store(prefs, [] { return kNow; });
    // The marker is stored as an entry of its own. A patient must have moved strictly later to be
    // accepted: the same two hours ago is refused, one hour ago is taken.
    ASSERT_TRUE(store.put(Presence::reset(hoursAgo(2))));
    EXPECT_FALSE(store.apply(storedPatient(4, hoursAgo(2))).value()) << "at the marker's time";
    EXPECT_TRUE(store.apply(storedPatient(4, hoursAgo(1))).value());
    // This move is an hour older than the marker and is still accepted, since the reset concerns
    // numbered patients only.
    EXPECT_TRUE(store.apply(staff("Bo", hoursAgo(3))).value()) << "staff are not affected by the marker";
    EXPECT_TRUE(store.clear());
    EXPECT_TRUE(store.all().isEmpty());
}

TEST(RoomStateStore, SetsStatesAndKeepsEntriesItCannotRead) {
    MemoryPreferenceStore prefs;
    RoomStateStore store(prefs, [] { return kNow; });
    // The empty state makes this entry unreadable, so all() leaves it out. Later writes must still
    // carry it along in the stored text, as the last check shows.
    ASSERT_TRUE(prefs.writeText(RoomStateStore::kStatesKey, R"({"Room 9":{"state":""}})"));
    // The text after "~t" is the timer in seconds, so this is stored as the state "turning" with a
    // timer of 600 seconds.
    ASSERT_TRUE(store.setRoomState("Room 1", "turning~t600", "Turning"));
    // A blank room or a blank state is ignored, yet the call succeeds. Nothing is added, so Room 1
    // remains the single entry.
    ASSERT_TRUE(store.setRoomState("  ", "ready", "Ready"));
    ASSERT_TRUE(store.setRoomState("Room 2", " ", "Ready"));
    const auto all = store.all();
    ASSERT_EQ(all.size(), 1);
    ASSERT_TRUE(all.contains("Room 1"));
    const auto& room1 = *all.constFind("Room 1");
    EXPECT_EQ(room1.stateId(), "turning");
    EXPECT_EQ(room1.timer(), std::chrono::seconds(600));
    EXPECT_EQ(room1.at(), kNow);
    EXPECT_TRUE(prefs.readText(RoomStateStore::kStatesKey).value()->contains("Room 9"));
}

TEST(RoomStateStore, CachedListRoundTripsAndReadsLeniently) {
    MemoryPreferenceStore prefs;
    RoomStateStore store(prefs);
    // 43200 seconds, twelve hours, is the longest countdown the list accepts; the text below tries
    // one second more.
    ASSERT_TRUE(store.setCachedList({RoomStateButton(
        {.id = "ready", .label = "Ready", .tone = 1, .alerts = true, .countdown = std::chrono::seconds(43200)})}));
    auto list = store.cachedList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().countdown(), std::chrono::seconds(43200));
    EXPECT_TRUE(list.first().alerts());

    // Three of the six entries are kept: a, d and e. A blank label, an empty id and a bare number
    // each lose the entry, while a bad countdown or alert loses just that value.
    ASSERT_TRUE(prefs.writeText(RoomStateStore::kListKey, R"([
        {"id":"a","label":"A","tone":"5","alerts":"true","countdown":43201},
        {"id":"b","label":"  "},
        {"id":"","label":"C"},
        {"id":"d","label":"D","countdown":0},
        {"id":"e","label":"E","countdown":" 90 "},
        7])"));
    list = store.cachedList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].tone(), 5);
    EXPECT_FALSE(list[0].alerts()) << "only a real boolean true alerts";
    // 43201 is one over the limit. The value is dropped and not cut down to 43200, so the button
    // has no countdown.
    EXPECT_EQ(list[0].countdown(), std::nullopt);
    // A countdown of 0 is read as none, not as a timer that ends at once.
    EXPECT_EQ(list[1].countdown(), std::nullopt);
    // Entry e is fifth in the text, but a and d are the two accepted before it, which gives 2 and
    // not 4.
    EXPECT_EQ(list[2].tone(), 2) << "a missing tone is the number accepted so far";
    // Numbers may come as text, with spaces around them, in contrast to the strict boolean for
    // alerts.
    EXPECT_EQ(list[2].countdown(), std::chrono::seconds(90));

    ASSERT_TRUE(store.clear());
    EXPECT_TRUE(store.cachedList().isEmpty());
}
