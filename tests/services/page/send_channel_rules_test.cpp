/*
 * Checks how a send picks its channel and how the inputs to that choice are built. Session
 * supplies the active channel and the selection, ChannelBook supplies what the channel list and
 * local deletions say about each id, and sendChannelOf combines the two. The remaining tests cover
 * the smaller rules around it: sounds merged from list and account, the selection as it goes out,
 * the override check and the room state fallback. Session and book are built anew inside each
 * test, so the only shared data is the constant channel list.
 */
#include "services/page/send_channel_rules.h"

#include "models/signals/channel_item.h"
#include "services/page/channel_book.h"
#include "services/page/session.h"

#include <gtest/gtest.h>

using corvane::models::ChannelItem;
using corvane::models::ChannelItemData;
using corvane::services::ChannelBook;
using corvane::services::outgoingSelectedChannels;
using corvane::services::resolveRoomStateChannel;
using corvane::services::sendChannelOf;
using corvane::services::sendOverrideUsable;
using corvane::services::Session;

namespace {

// Only id, type and active flag are set; sound and expiry keep the defaults of ChannelItemData,
// which the sounds test relies on for its channel "b".
ChannelItem channel(const QString& id, int type, bool active = true) {
    ChannelItemData d;
    d.channelId = id;
    d.type = type;
    d.active = active;
    return ChannelItem(d);
}

// The id "unknown" used below is deliberately not in this list, so its type cannot be looked up,
// and "retired" is the single inactive entry.
const QList<ChannelItem> kList = {channel("master", 2), channel("emergency", 3), channel("user-a", 5),
                                  channel("user-b", 5), channel("retired", 5, false)};

}  // namespace

TEST(SendChannel, FallsFromActiveToMasterToTheFirstUsableSelectedChannel) {
    struct Case {
        const char* name;
        std::optional<QString> active;
        QStringList selection;
        QStringList deleted;
        bool listArrived;
        std::optional<QString> expected;
    };
    // In the fourth row user-b is active but deleted and master is deleted too, so the walk over
    // the selection skips user-b and ends at user-a. Where nothing qualifies the answer is
    // nullopt, not an empty id.
    const std::vector<Case> cases = {
        {"active selected and visible", "user-b", {"user-a", "user-b"}, {}, true, "user-b"},
        {"active deselected: master", "user-b", {"user-a"}, {}, true, "master"},
        {"active deleted here: master", "user-b", {"user-b"}, {"user-b"}, true, "master"},
        {"master deleted too: first selected of known type",
         "user-b",
         {"user-b", "user-a"},
         {"user-b", "master"},
         true,
         "user-a"},
        {"inactive channel is not live", "retired", {"retired", "user-a"}, {"master"}, true, "user-a"},
        {"emergency is never a fallback", std::nullopt, {"emergency"}, {"master"}, true, std::nullopt},
        {"unknown type is never a fallback", std::nullopt, {"unknown"}, {"master"}, true, std::nullopt},
        {"before the list only active or master", std::nullopt, {"user-a"}, {"master"}, false, std::nullopt},
        {"before the list every channel is live", "user-a", {"user-a"}, {}, false, "user-a"},
    };
    for (const auto& c : cases) {
        Session session;
        session.applyAccountChannelIds("", "emergency", "master");
        // The system ids are applied first, so master and emergency are selected in every row
        // besides the ones listed. That is why rows meant to get past master have to delete it.
        session.setSelectedChannels(c.selection);
        // Pinning would select the master channel: this table decides it by deletion.
        session.activeChannelId = c.active;
        ChannelBook book;
        // Without a list the book knows no types, so user-a cannot serve as a fallback, yet it
        // still works as the active channel.
        if (c.listArrived) {
            book.rebuildChannelMaps(kList);
            book.setLiveChannels(kList);
        }
        // The list still names these channels; a deletion noted here has to outweigh it.
        for (const QString& id : c.deleted) book.noteDeleted(id);
        EXPECT_EQ(sendChannelOf(session, book), c.expected) << c.name;
    }
}

TEST(SendChannel, VisibilityFollowsTheListAndDeletions) {
    ChannelBook book;
    EXPECT_TRUE(book.isLiveChannel("anything"));
    // A deletion hides its channel even before a list has arrived, while other ids stay visible.
    book.noteDeleted("gone");
    EXPECT_FALSE(book.isChannelVisible("gone"));
    EXPECT_TRUE(book.isChannelVisible("anything"));
    book.setLiveChannels(kList);
    EXPECT_FALSE(book.isLiveChannel("retired"));
    // The same id was visible three lines up: once a list is set, an id it doesn't name is hidden.
    EXPECT_FALSE(book.isChannelVisible("anything"));
    EXPECT_TRUE(book.isChannelVisible("user-a"));
}

TEST(SendChannel, AccountSoundsWinOverTheChannelList) {
    ChannelBook book;
    ChannelItemData d;
    d.channelId = "a";
    d.signalSoundReceived = 2;
    d.signalExpirationInMinutes = 4;
    const QList<ChannelItem> list = {ChannelItem(d), channel("b", 5)};
    book.rebuildChannelMaps(list);
    EXPECT_EQ(book.channelSounds().value("a"), 2);
    EXPECT_EQ(book.channelExpiryMinutes().value("a"), 4);
    // The account's sounds are laid over those of the list: "a" goes from 2 to 9, "z" gets 7
    // without being in the list, and "b" keeps the default 1.
    book.setAccountChannelSounds({{"a", 9}, {"z", 7}});
    EXPECT_EQ(book.channelSounds().value("a"), 9);
    EXPECT_EQ(book.channelSounds().value("z"), 7);
    EXPECT_EQ(book.channelSounds().value("b"), 1);
}

TEST(SendChannel, OutgoingSelectionAddsThePinnedChannelsBehindTheChoice) {
    EXPECT_EQ(outgoingSelectedChannels({}, {"m", "e"}), QStringList({"m", "e"}));
    // The empty id and the second "a" are dropped, leaving e, a. Of the pinned m and e only m is
    // added, since e keeps the place the user gave it.
    EXPECT_EQ(outgoingSelectedChannels({"e", "a", "", "a"}, {"m", "e"}), QStringList({"e", "a", "m"}));
}

TEST(SendChannel, AnOverrideMustBeSelectedAndVisible) {
    const auto visible = [](const QString& id) { return id != "hidden"; };
    // "hidden" is selected but not visible and "b" is visible but not selected, so each of the two
    // conditions is shown to refuse on its own.
    const QSet<QString> selected{"a", "hidden"};
    EXPECT_TRUE(sendOverrideUsable(QStringLiteral("a"), visible, selected));
    EXPECT_FALSE(sendOverrideUsable(QStringLiteral("b"), visible, selected));
    EXPECT_FALSE(sendOverrideUsable(QStringLiteral("hidden"), visible, selected));
    EXPECT_FALSE(sendOverrideUsable(QString(), visible, selected));
    EXPECT_FALSE(sendOverrideUsable(std::nullopt, visible, selected));
}

TEST(SendChannel, RoomStateChannelFallsBackToTheGivenFallback) {
    EXPECT_EQ(resolveRoomStateChannel(QStringLiteral("r"), QStringLiteral("m")), "r");
    EXPECT_EQ(resolveRoomStateChannel(QString(), QStringLiteral("m")), "m");
    // With neither a channel nor a usable fallback the result is nullopt rather than an empty
    // string.
    EXPECT_EQ(resolveRoomStateChannel(std::nullopt, QString()), std::nullopt);
}
