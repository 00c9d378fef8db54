// The channels screen's rules: order, which actions each role gets on each
// type, hover hints and the sound override map.

#include "screens/channels/channel_rules.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::screens;

namespace {

// Builds an item with only the fields the rules under test read; the others keep their defaults.
models::ChannelItem channel(const char* id, const char* name, qint64 type, bool active = true) {
    models::ChannelItemData d;
    d.channelId = QString::fromLatin1(id);
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.active = active;
    return models::ChannelItem(d);
}

}  // namespace

// Two entries drop out for different reasons: "off" is inactive, while "gone" is still active but
// its id is in the set of deleted ids.
TEST(ChannelRules, ListedChannelsAreActiveNotDeletedAndOrdered) {
    const QList<models::ChannelItem> given{channel("u1", "beta", 5),     channel("e", "Emergency", 3),
                                           channel("m", "Main", 2),      channel("d", "This PC", 4),
                                           channel("u2", "Alpha", 5),    channel("off", "Old", 5, false),
                                           channel("gone", "Deleted", 5)};
    QStringList names;
    for (const auto& c : listedChannels(given, {QStringLiteral("gone")})) names << c.name();
    // Type decides first, here 2, 3, 4, then 5. Within type 5 the name decides, so Alpha comes
    // before beta although it was given later.
    EXPECT_EQ(names, (QStringList{"Main", "Emergency", "This PC", "Alpha", "beta"}));
}

// The first three flags follow the edit capability, the last two follow manage and need type 5 as
// well. Type 3 gets nothing, even with both capabilities.
TEST(ChannelRules, RowActionsByRoleAndType) {
    struct Case {
        qint64 type;
        bool edit;
        bool manage;
        RowActions expected;
    };
    const Case cases[] = {
        // Owner or admin: both capabilities.
        {5, true, true, {true, true, true, true, true}},
        {2, true, true, {true, true, true, false, false}},
        {1, true, true, {true, true, true, false, false}},
        {4, true, true, {true, true, true, false, false}},
        {6, true, true, {true, true, true, false, false}},
        {9, true, true, {true, true, true, false, false}},
        {3, true, true, {false, false, false, false, false}},
        // Member: neither.
        {5, false, false, {false, false, false, false, false}},
        {2, false, false, {false, false, false, false, false}},
        // Preferences only, and management only.
        {5, true, false, {true, true, true, false, false}},
        {5, false, true, {false, false, false, true, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(rowActions(c.type, c.edit, c.manage), c.expected) << c.type;
}

// Covers the fallbacks and small wording cases: an unlisted type reads Unknown, a channel without
// a name is labelled by its id, and one minute is singular. The name of a sound is looked up in
// the given sound pack.
TEST(ChannelRules, NamesHintsAndLabels) {
    EXPECT_EQ(channelTypeName(4), QStringLiteral("Device"));
    EXPECT_EQ(channelTypeName(0), QStringLiteral("Unknown"));
    EXPECT_EQ(channelSubtitle(channel("x", "", 6, false)), QStringLiteral("Exception · type 6 · inactive"));
    EXPECT_EQ(channelLabel(channel("id-7", "", 5)), QStringLiteral("id-7"));
    EXPECT_EQ(muteHint(true), QStringLiteral("Silent on this device. Signals still arrive and still show."));
    EXPECT_EQ(soundHint(7), QStringLiteral("Message sound (Sound 7)"));
    EXPECT_EQ(expiryHint(1), QStringLiteral("Signal stays on screen (1 minute)"));
    EXPECT_EQ(expiryHint(5), QStringLiteral("Signal stays on screen (5 minutes)"));
    EXPECT_EQ(soundOptionLabel(models::SoundPack::spa, 2), QStringLiteral("Fountain (Sound 2)"));
    EXPECT_EQ(soundOptionLabel(models::SoundPack::classic, 15), QStringLiteral("Jingle (Sound 15)"));
}

// An override wins over the sound set on the channel, and clearing it makes the channel's own
// sound count again.
TEST(ChannelRules, OverrideMapAndEffectiveSound) {
    const models::ChannelSounds current{{QStringLiteral("a"), 7}, {QStringLiteral("b"), 9}};
    // No value removes the entry for that channel and leaves the others.
    EXPECT_EQ(overridesWith(current, QStringLiteral("a"), std::nullopt),
              (models::ChannelSounds{{QStringLiteral("b"), 9}}));
    // An id not yet in the map is added at the end.
    EXPECT_EQ(overridesWith(current, QStringLiteral("c"), 12).entries().last(), qMakePair(QStringLiteral("c"), 12));
    // Clearing an id that has no override changes nothing.
    EXPECT_TRUE(models::sameChannelSounds(overridesWith(current, QStringLiteral("c"), std::nullopt), current));
    models::ChannelItemData d;
    d.channelId = QStringLiteral("a");
    d.signalSoundReceived = 2;
    // Channel a has its own sound 2 but an override of 7, so 7 is heard.
    EXPECT_EQ(effectiveSound(models::ChannelItem(d), current), 7);
    d.channelId = QStringLiteral("z");
    // Channel z has no override, so its own sound 2 is used.
    EXPECT_EQ(effectiveSound(models::ChannelItem(d), current), 2);
}
