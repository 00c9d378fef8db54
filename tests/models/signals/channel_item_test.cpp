/*
 * Tests reading a channel from JSON, the order channels are listed in, and the rules that turn a
 * signal's channels into a tone, a silence decision and a display time. Reading tolerates odd key
 * case, numbers given as text and values out of range. The rules are plain functions over ids and
 * lookup tables, so the cases pass small literals and check the result directly.
 */
#include "models/signals/channel_item.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

Json channelJson(const char* text) { return Json::parse(text); }

TEST(ChannelItemTest, ReadsKeysInAnyCase) {
    // The two texts differ in key case and in how the read-only flag is given, as the text "True"
    // or as a boolean, yet must produce equal items.
    const auto listed =
        ChannelItem::fromJson(channelJson(R"({"ChannelId": "c1", "Name": "Front", "Type": 5, "LayoutId": "L",
        "Active": true, "signalSoundReceived": 3, "emergencySound": 4, "signalExpirationInMinutes": 2,
        "readOnlySignals": "True"})"));
    const auto lower =
        ChannelItem::fromJson(channelJson(R"({"channelid": "c1", "name": "Front", "type": 5, "layoutid": "L",
        "active": true, "signalsoundreceived": 3, "EMERGENCYSOUND": 4, "signalexpirationinminutes": 2,
        "readonlysignals": true})"));
    EXPECT_EQ(listed, lower);
    EXPECT_EQ(listed.channelId(), "c1");
    EXPECT_EQ(listed.signalSoundReceived(), 3);
    EXPECT_EQ(listed.emergencySound(), 4);
    EXPECT_TRUE(listed.readOnlySignals());
    EXPECT_FALSE(listed.isSystem());
}

TEST(ChannelItemTest, RangesAndDefaults) {
    struct Case {
        const char* json;
        int sound;
        int expiry;
        qint64 type;
    };
    // The two ranges are handled differently. An expiry is clamped to 1 to 5, so 9 becomes 5 and 0
    // becomes 1, whereas a sound of 7 falls back to 1 instead of the nearest limit. 1e300 doesn't
    // fit an integer and gives the default 1, not the upper limit 5.
    const Case cases[] = {
        {R"({})", 1, 1, 0},
        {R"({"signalExpirationInMinutes": 0})", 1, 1, 0},
        {R"({"signalExpirationInMinutes": 9})", 1, 5, 0},
        {R"({"signalExpirationInMinutes": "3"})", 1, 3, 0},
        {R"({"signalSoundReceived": 7})", 1, 1, 0},
        {R"({"signalSoundReceived": "4"})", 4, 1, 0},
        {R"({"signalSoundReceived": -1, "Type": "5"})", 1, 1, 5},
        {R"({"signalExpirationInMinutes": 1e300})", 1, 1, 0},
    };
    for (const auto& c : cases) {
        const auto ch = ChannelItem::fromJson(channelJson(c.json));
        EXPECT_EQ(ch.signalSoundReceived(), c.sound) << c.json;
        EXPECT_EQ(ch.signalExpirationInMinutes(), c.expiry) << c.json;
        EXPECT_EQ(ch.type(), c.type) << c.json;
    }
    // Without a type the channel reads as type 0, which counts as a system channel.
    EXPECT_TRUE(ChannelItem::fromJson(channelJson("{}")).isSystem());
    // JSON that isn't an object gives an empty channel rather than an error.
    EXPECT_TRUE(ChannelItem::fromJson(channelJson("[1]")).channelId().isEmpty());
}

TEST(ChannelItemTest, SortsSystemFirstThenTypeThenName) {
    auto ch = [](const char* name, qint64 type) {
        ChannelItemData d;
        d.name = name;
        d.type = type;
        return ChannelItem(d);
    };
    // Type outranks name, so "Zed" with type 3 comes before "A" with type 5; names decide just
    // between "A" and "b".
    const auto sorted = sortedChannels({ch("b", 5), ch("Zed", 3), ch("A", 5), ch("m", 2), ch("a2", 1)});
    QStringList names;
    for (const auto& c : sorted) names << c.name();
    EXPECT_EQ(names, (QStringList{"a2", "m", "Zed", "A", "b"}));
}

TEST(ChannelRulesTest, ToneForSignal) {
    const QSet<QString> listened{"A", "B"};
    // The page's own order doesn't decide: B is listed first, but A's tone 3 is used.
    EXPECT_EQ(toneForSignal({{"A", 3}, {"B", 4}}, std::nullopt, listened, {"B", "A"}), 3);
    // The id in the second argument is passed over, which leaves B and its tone 4.
    EXPECT_EQ(toneForSignal({{"A", 3}, {"B", 4}}, QString("A"), listened, {"B", "A"}), 4);
    EXPECT_EQ(toneForSignal({{"B", 4}}, std::nullopt, listened, {"A", "B"}), 1);  // only the first id counts
    EXPECT_EQ(toneForSignal({{"A", 9}}, std::nullopt, listened, {"A"}), 9);       // account channel sounds reach 15
    EXPECT_EQ(toneForSignal({{"A", 16}}, std::nullopt, listened, {"A"}), 1);
    EXPECT_EQ(toneForSignal({{"A", 0}}, std::nullopt, listened, {"A"}), 1);
    // C has a tone but isn't listened to, so it is skipped and A supplies the 3.
    EXPECT_EQ(toneForSignal({{"A", 3}, {"C", 4}}, QString(""), listened, {"C", "", "A"}), 3);
    EXPECT_EQ(toneForSignal({{"A", 3}, {"C", 4}}, QString("A"), listened, {"C", "", "A"}), 1);
    EXPECT_EQ(toneForSignal({}, std::nullopt, {}, {}), 1);
}

TEST(ChannelRulesTest, SignalSilencedHere) {
    EXPECT_TRUE(signalSilencedHere({}, true, {}));
    // A signal without channels must not count as silenced merely because no channel speaks
    // against it.
    EXPECT_FALSE(signalSilencedHere({}, false, {"A"}));
    // One channel that isn't silenced is enough to let the signal through.
    EXPECT_FALSE(signalSilencedHere({"A", "B"}, false, {"A"}));
    EXPECT_TRUE(signalSilencedHere({"A", "B"}, false, {"A", "B"}));
}

TEST(ChannelRulesTest, DismissDuration) {
    using std::chrono::minutes;
    using std::chrono::seconds;
    const QHash<QString, int> expiry{{"A", 2}, {"B", 5}};
    // The longest expiry among the ids found in both lists wins, here 5 minutes over 2. With no
    // shared id, no stored expiry or an expiry of 0, the result is 60 seconds.
    EXPECT_EQ(dismissDurationFor(expiry, {"A", "B"}, {"A", "B"}), minutes(5));
    EXPECT_EQ(dismissDurationFor(expiry, {"A"}, {"A", "B"}), minutes(2));
    EXPECT_EQ(dismissDurationFor(expiry, {}, {"A", "B"}), seconds(60));
    EXPECT_EQ(dismissDurationFor(expiry, {"C"}, {"C"}), seconds(60));
    EXPECT_EQ(dismissDurationFor({{"A", 0}}, {"A"}, {"A"}), seconds(60));
}

}  // namespace
