/*
 * Pins the stored JSON form of the cached room-state list in both directions. Some tests put raw
 * text under RoomStateStore::kListKey in an in-memory preference store and read it with
 * cachedList(); others write with setCachedList() and look at the text or read it back. The
 * parameterised cases place one odd element after a sound one, which shows how that element is
 * read and that the rest of the list outlives it.
 */
#include "services/stores/room_state_store.h"

#include "platform/preferences/memory_preference_store.h"
#include "support/room_state_samples.h"

#include <gtest/gtest.h>

#include <optional>

using corvane::models::RoomStateButton;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::RoomStateStore;
using namespace std::chrono_literals;

namespace {

// The cached list exactly as it is kept on this computer today: written back
// unchanged, byte for byte.
const QString kCachedListBytes =
    QStringLiteral(R"([{"id":"turning","label":"Needs turning","tone":2,"alerts":false,"countdown":600},)"
                   R"({"id":"waiting","label":" Guest; \"waiting\" ","tone":3,"alerts":true,"countdown":60},)"
                   R"({"id":"ready","label":"Bereit für Zimmer 3","tone":0,"alerts":false},)"
                   R"({"id":"s1","label":"Late","tone":-4,"alerts":true,"countdown":43200}])");

// A failed read and an absent value both come back as an empty string. That cannot equal
// kCachedListBytes, so either one fails the comparison instead of dereferencing nothing.
QString cachedListText(const MemoryPreferenceStore& prefs) {
    const auto text = prefs.readText(RoomStateStore::kListKey);
    return text && text.value() ? *text.value() : QString();
}

// The sample holds outer spaces and escaped quotes in a label, a non-ASCII letter, a negative tone
// and an element without a countdown. The writer must keep all of these, the key order and the
// missing key included.
TEST(RoomStateCacheForm, TodaysBytesReadAndWriteBackUnchanged) {
    MemoryPreferenceStore prefs;
    RoomStateStore store(prefs);
    ASSERT_TRUE(prefs.writeText(RoomStateStore::kListKey, kCachedListBytes));
    const auto buttons = store.cachedList();
    EXPECT_EQ(buttons, corvane::testing::storedFormButtons());

    // A second, empty store makes sure the compared text comes from setCachedList(). Reading the
    // first store again would pass even if nothing had been written.
    MemoryPreferenceStore again;
    ASSERT_TRUE(RoomStateStore(again).setCachedList(buttons));
    EXPECT_EQ(cachedListText(again), kCachedListBytes);
}

// The second button sets just id and label, so the defaults of the other fields must survive the
// trip too.
TEST(RoomStateCacheForm, EveryFieldSetRoundTrips) {
    const QList<RoomStateButton> buttons{corvane::testing::everyFieldSet(), RoomStateButton({.id = "b", .label = "B"})};
    MemoryPreferenceStore prefs;
    RoomStateStore store(prefs);
    ASSERT_TRUE(store.setCachedList(buttons));
    EXPECT_EQ(store.cachedList(), buttons);
}

struct CachedElementCase {
    // Becomes the test's name suffix, so it must be unique in the suite and a valid gtest name,
    // without spaces.
    const char* name;
    // Raw JSON placed in the list as it stands; it need not be an object, as NotAnObject shows.
    const char* element;
    // None: the element is skipped.
    std::optional<RoomStateButton> read;
};

// Each element stands second in its list, so a tone it lacks is 1.
class RoomStateCacheElement : public ::testing::TestWithParam<CachedElementCase> {};

TEST_P(RoomStateCacheElement, ReadsLeniently) {
    const auto& c = GetParam();
    MemoryPreferenceStore prefs;
    RoomStateStore store(prefs);
    const QString list =
        QStringLiteral(R"([{"id":"first","label":"First","tone":0},%1])").arg(QString::fromUtf8(c.element));
    ASSERT_TRUE(prefs.writeText(RoomStateStore::kListKey, list));
    const auto buttons = store.cachedList();
    // A skipped element leaves the sound first one, hence 1 and not 0. This has to be an ASSERT,
    // since buttons[1] is read next.
    ASSERT_EQ(buttons.size(), c.read ? 2 : 1);
    if (c.read) {
        EXPECT_EQ(buttons[1], *c.read);
    }
}

// A button "x" labelled "X" in second place, as most cases read.
const RoomStateButton kCachedX({.id = "x", .label = "X", .tone = 1});

// A bad optional field costs just that field, while a bad id or label costs the whole element.
// Tone " 4 " reads as 4, but true and [3] fall back to the position, 1. Alerts given as "true" or
// 1 are not taken as true. Countdown "120" gives 120 s, while 0, null and 43201 give none; 43200
// in the sample above is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomStateCacheElement,
    ::testing::Values(CachedElementCase{"Bare", R"({"id":"x","label":"X"})", kCachedX},
                      CachedElementCase{"NumberId", R"({"id":5,"label":"X"})",
                                        RoomStateButton({.id = "5", .label = "X", .tone = 1})},
                      CachedElementCase{"NumberLabel", R"({"id":"x","label":7})",
                                        RoomStateButton({.id = "x", .label = "7", .tone = 1})},
                      CachedElementCase{"ToneAsText", R"({"id":"x","label":"X","tone":" 4 "})",
                                        kCachedX.with([](auto& b) { b.tone = 4; })},
                      CachedElementCase{"ToneNotANumber", R"({"id":"x","label":"X","tone":true})", kCachedX},
                      CachedElementCase{"ToneAsList", R"({"id":"x","label":"X","tone":[3]})", kCachedX},
                      CachedElementCase{"AlertsAsText", R"({"id":"x","label":"X","alerts":"true"})", kCachedX},
                      CachedElementCase{"AlertsAsNumber", R"({"id":"x","label":"X","alerts":1})", kCachedX},
                      CachedElementCase{"CountdownAsText", R"({"id":"x","label":"X","countdown":"120"})",
                                        kCachedX.with([](auto& b) { b.countdown = 120s; })},
                      CachedElementCase{"CountdownTooLong", R"({"id":"x","label":"X","countdown":43201})", kCachedX},
                      CachedElementCase{"CountdownZero", R"({"id":"x","label":"X","countdown":0})", kCachedX},
                      CachedElementCase{"CountdownNull", R"({"id":"x","label":"X","countdown":null})", kCachedX},
                      CachedElementCase{"UnknownKeyIgnored", R"({"id":"x","label":"X","colour":"red"})", kCachedX},
                      CachedElementCase{"NoId", R"({"label":"X"})", std::nullopt},
                      CachedElementCase{"EmptyId", R"({"id":"","label":"X"})", std::nullopt},
                      CachedElementCase{"NullLabel", R"({"id":"x","label":null})", std::nullopt},
                      CachedElementCase{"BlankLabel", R"({"id":"x","label":"   "})", std::nullopt},
                      CachedElementCase{"NotAnObject", R"("x")", std::nullopt}),
    [](const ::testing::TestParamInfo<CachedElementCase>& info) { return std::string(info.param.name); });

}  // namespace
