/*
 * Checks the small stores that keep layouts, ids, quick replies and presets on the device. Each
 * test puts a store on an in-memory preference store, works through the store's methods, and in
 * places writes raw text under its key to see how damaged or older data is read. The shared rule
 * is that unusable data reads as missing or as a default, and that failing reads or writes show in
 * the result.
 */
#include "services/stores/device_choice_stores.h"
#include "services/stores/layout_cache_store.h"

#include "platform/preferences/memory_preference_store.h"

#include <gtest/gtest.h>

using corvane::models::ArrangedColumn;
using corvane::models::ButtonArrangement;
using corvane::models::Layout;
using corvane::models::LayoutItem;
using corvane::models::LayoutItemSet;
using corvane::models::LayoutPreset;
using corvane::models::QuickReplySet;
using corvane::models::Timestamp;
using corvane::platform::MemoryPreferenceStore;
using namespace corvane::services;

namespace {

// Without sets the layout has no buttons at all, which is the case the emergency cache refuses.
Layout cachedBoard(const QString& id, bool withSets = true) {
    QList<LayoutItemSet> sets;
    if (withSets)
        sets << LayoutItemSet("Who", 1, "white", "black", {}, {LayoutItem("Doctor", 0), LayoutItem("Nurse", 1)});
    return Layout(id, "acc", "Main", true, false, sets);
}

}  // namespace

TEST(LayoutCacheStore, RecordsOnlyChangesButAlwaysRenewsTheConfirmedTime) {
    MemoryPreferenceStore prefs;
    LayoutCacheStore cache(prefs);
    const Timestamp t1 = Timestamp::fromMSecs(1'000'000), t2 = Timestamp::fromMSecs(2'000'000);
    EXPECT_TRUE(cache.recordSuccess(t1, cachedBoard("L1"), "ch"));
    // The same layout and channel again: false means that the content was not rewritten, yet the
    // confirmed time moves from t1 to t2.
    EXPECT_FALSE(cache.recordSuccess(t2, cachedBoard("L1"), "ch"));
    EXPECT_EQ(cache.confirmedAt(), t2);
    // A layout without a channel is refused before it can replace the good entry, so the read
    // below still finds L1.
    EXPECT_FALSE(cache.recordSuccess(t2, cachedBoard("L2"), "")) << "no send channel: nothing written";

    const auto cached = cache.read();
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->sendChannelId, "ch");
    EXPECT_EQ(cached->layout.layoutId(), "L1");
    EXPECT_EQ(cached->layout.itemSets().size(), 1);
    // Compares the start of the raw text, which fixes the member names and their order, with the
    // channel before the layout.
    EXPECT_TRUE(cache.payloadJson()->startsWith(R"({"sendChannelId":"ch","layout":{"LayoutId":"L1")"));

    cache.clear();
    EXPECT_FALSE(cache.read().has_value());
    EXPECT_FALSE(cache.confirmedAt().has_value());
}

TEST(LayoutCacheStore, ReadsOnlyWholePayloads) {
    // In turn: no channel, an empty channel, a layout of the wrong type, text that is not JSON,
    // and empty text. Each must read as no cache at all, not as a half-filled one.
    for (const char* stored : {R"({"layout":{"LayoutId":"L"}})", R"({"sendChannelId":"","layout":{}})",
                               R"({"sendChannelId":"c","layout":[]})", "garbage", ""}) {
        SCOPED_TRACE(stored);
        MemoryPreferenceStore prefs;
        ASSERT_TRUE(prefs.writeText(LayoutCacheStore::kKey, stored));
        EXPECT_FALSE(LayoutCacheStore(prefs).read().has_value());
    }
    MemoryPreferenceStore failing;
    // When the old entry cannot be read there is nothing to compare with, and the call reports
    // false instead of claiming a change.
    failing.setFailReads(true);
    EXPECT_FALSE(LayoutCacheStore(failing).recordSuccess(Timestamp::fromMSecs(1), cachedBoard("L"), "c"));
}

TEST(EmergencyLayoutCacheStore, KeepsOnlyLayoutsWithButtons) {
    MemoryPreferenceStore prefs;
    // The clock is passed in, so the confirmed time can be compared exactly.
    EmergencyLayoutCacheStore cache(prefs, [] { return Timestamp::fromMSecs(5000); });
    EXPECT_FALSE(cache.recordSuccess(cachedBoard("E", false)));
    EXPECT_FALSE(cache.read().has_value());
    EXPECT_TRUE(cache.recordSuccess(cachedBoard("E")));
    EXPECT_FALSE(cache.recordSuccess(cachedBoard("E")));
    ASSERT_TRUE(cache.read().has_value());
    EXPECT_EQ(cache.read()->confirmedAt, Timestamp::fromMSecs(5000));
    // Written past the store's own check, to show that a layout with no item sets is refused when
    // reading as well as when recording.
    ASSERT_TRUE(prefs.writeText(EmergencyLayoutCacheStore::kKey, R"({"layout":{"LayoutId":"E","ItemSets":[]}})"));
    EXPECT_FALSE(cache.read().has_value());
}

TEST(KnownEmergencyIdsStore, AddsEachIdOnce) {
    MemoryPreferenceStore prefs;
    KnownEmergencyIdsStore ids(prefs);
    EXPECT_TRUE(ids.add("e1"));
    EXPECT_FALSE(ids.add("e1"));
    // An empty id is refused just like a repeated one, and the later checks show that it leaves no
    // entry.
    EXPECT_FALSE(ids.add(""));
    EXPECT_TRUE(ids.add("e2"));
    EXPECT_EQ(ids.read(), (QSet<QString>{"e1", "e2"}));
    // read() gives a set without order; the stored list keeps the order in which the ids were
    // added.
    EXPECT_EQ(prefs.readTextList(KnownEmergencyIdsStore::kKey).value(), (QStringList{"e1", "e2"}));
    ids.clear();
    EXPECT_TRUE(ids.read().isEmpty());
}

TEST(QuickReplyCacheStore, RoundTripsPerAccountAndReadsOldEntriesLeniently) {
    MemoryPreferenceStore prefs;
    QuickReplyCacheStore cache(prefs);
    const QuickReplySet set({"On my way", "Busy"}, {{"Busy", false}}, {"Busy"}, true, QString("L9"));
    cache.write("a1", set);
    // Writing a second account must merge into the shared text under the one key, not replace it.
    cache.write("a2", QuickReplySet({"Later"}));
    EXPECT_EQ(cache.read("a1"), set);
    EXPECT_TRUE(cache.read("a2").has_value()) << "other accounts' entries remain";
    EXPECT_FALSE(cache.read("a3").has_value());

    // The number among the replies is skipped, leaving A and B. In "going" the string "yes" is not
    // a boolean, so of two overrides only A's remains.
    ASSERT_TRUE(prefs.writeText(QuickReplyCacheStore::kKey, R"({
        "old":{"replies":["A",3,"B"],"going":{"A":true,"B":"yes"},"layoutId":"L"},
        "off":{"replies":["A"],"customized":false,"layoutId":"L"}})"));
    const auto old = cache.read("old");
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->replies(), (QStringList{"A", "B"}));
    EXPECT_TRUE(old->customized()) << "replies without the flag count as customised";
    EXPECT_EQ(old->goingOverrides().size(), 1);
    EXPECT_EQ(old->layoutId(), QString("L"));
    EXPECT_EQ(cache.read("off")->layoutId(), std::nullopt) << "not customised: the layout id is dropped";
}

TEST(LayoutPresetStore, PresetsAndArrangementsPerChannel) {
    MemoryPreferenceStore prefs;
    LayoutPresetStore store(prefs);
    EXPECT_EQ(store.presetFor("c1"), LayoutPreset::classic);
    ASSERT_TRUE(store.setPreset("c1", LayoutPreset::bigGrid));
    // An empty channel id is accepted without an error but stored nowhere, which is why all()
    // still has one entry.
    ASSERT_TRUE(store.setPreset("", LayoutPreset::rows));
    EXPECT_EQ(store.presetFor("c1"), LayoutPreset::bigGrid);
    EXPECT_EQ(store.all().size(), 1);

    // Mixes an unknown preset name, an empty channel and a number in place of a name. An unknown
    // name gives classic, and of the four members two are counted.
    ASSERT_TRUE(
        prefs.writeText(LayoutPresetStore::kPresetsKey, R"({"c1":"noSuchPreset","c2":"rows","":"rows","c3":4})"));
    EXPECT_EQ(store.presetFor("c1"), LayoutPreset::classic);
    EXPECT_EQ(store.presetFor("c2"), LayoutPreset::rows);
    EXPECT_EQ(store.all().size(), 2);

    const ButtonArrangement arrangement({ArrangedColumn("Who", {"doctor"})});
    ASSERT_TRUE(store.setArrangement("c1", arrangement));
    ASSERT_TRUE(store.setArrangement("c2", arrangement));
    // Passing nullopt removes the channel's arrangement; there is no separate call for that here.
    ASSERT_TRUE(store.setArrangement("c1", std::nullopt));
    EXPECT_FALSE(store.arrangementFor("c1").has_value());
    EXPECT_TRUE(store.arrangementFor("c2").has_value()) << "removing one channel's entry keeps the others";
    // clear() is checked through an arrangement, so it has to reach beyond the presets.
    ASSERT_TRUE(store.clear());
    EXPECT_FALSE(store.arrangementFor("c2").has_value());

    prefs.setFailWrites(true);
    EXPECT_FALSE(store.setPreset("c1", LayoutPreset::rows).ok()) << "store failures reach the caller";
}
