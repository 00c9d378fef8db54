/*
 * Checks how quick replies are stored as tagged layout items and read back, and how a page's
 * labels or text reveal a pickup or a staff and room pair. Writers turn labels, going overrides
 * and read marks into item tags; readers walk a layout's items and recover them. The layout
 * readers take a pointer, and null reads as nothing stored. The page tests use the same labels,
 * but from the page's composed message.
 */
#include "models/board/quick_reply_layout.h"
#include "models/board/composed_item.h"
#include "models/signals/pickup_intents.h"
#include "models/signals/reply_intents.h"
#include "models/signals/signal_notification.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

LayoutItem replyItem(const QString& value, const QString& tag) { return LayoutItem(value, 0, "none", tag); }

// The set's tag is a parameter because it decides whether the layout counts as customized, apart
// from the tags on its items.
Layout replyLayoutOf(const QList<LayoutItem>& items, const QString& setTag = "quickreplies;") {
    return Layout("L1", "acc", "Corvane Quick Replies", false, false,
                  {LayoutItemSet("Replies", items.size(), "white", "black", setTag, items)});
}

NotifySignalBroadcasted replyPage(const QString& message, const QStringList& values) {
    SignalFields f;
    f.message = message;
    qint64 i = 0;
    // The page's own LayoutItem takes a number first and the label second, unlike the model
    // LayoutItem used above.
    for (const QString& v : values) f.composedMessage.append(notifications::LayoutItem(i++, v, "none", ""));
    return NotifySignalBroadcasted(f, "id");
}

}  // namespace

TEST(QuickReplyLayoutTest, ReadersWalkQuickReplyItems) {
    // Labels are trimmed but keep their case, so "On My Way" is a different reply from "On my
    // way". The blank label and the is=who item are skipped. "Later" counts as a reply, but
    // going=x is neither 0 nor 1 and sets no override.
    QList<LayoutItem> items{
        replyItem(" On my way ", "quickreply;going=1;"),
        replyItem("On my way", "quickreply;going=0;"),
        replyItem("On My Way", "QuickReply;read=1;"),
        replyItem("  ", "quickreply;"),
        replyItem("Board button", "is=who;"),
        replyItem("Later", "quickreplies;going=x;"),
    };
    const Layout layout = replyLayoutOf(items, "other;");
    // Equal labels are read as often as they are written.
    EXPECT_EQ(quickRepliesFromLayout(&layout), QStringList({"On my way", "On my way", "On My Way", "Later"}));
    // The label occurs twice, with going=1 and then going=0; the first one wins.
    EXPECT_EQ(quickReplyGoingOverridesFromLayout(&layout), (QMap<QString, bool>{{"On my way", true}}));
    EXPECT_EQ(quickReplyReadFromLayout(&layout), (QSet<QString>{"On My Way"}));

    const QuickReplySet notCustom = quickReplySetFromLayout(&layout);
    // The set is tagged "other;", so it is not customized even though its items hold replies.
    EXPECT_FALSE(notCustom.customized());
    EXPECT_FALSE(notCustom.layoutId());
    const Layout custom = replyLayoutOf({}, "QuickReplies;");
    const QuickReplySet set = quickReplySetFromLayout(&custom);
    EXPECT_TRUE(set.customized());
    EXPECT_EQ(set.layoutId(), "L1");
    // A tagged set without items means that no replies are offered, which is different from having
    // no custom set.
    EXPECT_TRUE(set.offersNone());

    EXPECT_TRUE(quickRepliesFromLayout(nullptr).isEmpty());
    EXPECT_TRUE(quickReplyGoingOverridesFromLayout(nullptr).isEmpty());
    EXPECT_TRUE(quickReplyReadFromLayout(nullptr).isEmpty());
    EXPECT_FALSE(quickReplySetFromLayout(nullptr).customized());
}

TEST(QuickReplyLayoutTest, FiftyLabelsAtMost) {
    QList<LayoutItem> items;
    for (int i = 0; i < 60; ++i) items.append(replyItem(QStringLiteral("Reply %1").arg(i), "quickreply;going=0;"));
    const Layout layout = replyLayoutOf(items);
    const QStringList labels = quickRepliesFromLayout(&layout);
    ASSERT_EQ(labels.size(), 50);
    EXPECT_EQ(labels.last(), "Reply 49");
    // The limit of 50 applies to the labels, not to the overrides: all 60 are still read.
    EXPECT_EQ(quickReplyGoingOverridesFromLayout(&layout).size(), 60);
}

TEST(QuickReplyLayoutTest, ItemsCarryOneMeaningToken) {
    // A is both going and read, and the going token wins because an item carries one meaning. D
    // has neither and gets the bare tag.
    const QList<LayoutItem> items = quickRepliesToItems({"A", "B", "C", "D"}, {{"A", true}, {"B", false}}, {"A", "C"});
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].tag(), "quickreply;going=1;");
    EXPECT_EQ(items[1].tag(), "quickreply;going=0;");
    EXPECT_EQ(items[2].tag(), "quickreply;read=1;");
    EXPECT_EQ(items[3].tag(), "quickreply;");
    EXPECT_EQ(items[3].sortOrder(), 3);
    EXPECT_EQ(items[3].sound(), "none");
    const LayoutItemSet set = quickRepliesItemSet({"A", "B"});
    EXPECT_EQ(set.name(), "Replies");
    EXPECT_EQ(set.size(), 2);
    EXPECT_EQ(set.tag(), "quickreplies;");

    // Written and read back, the meanings survive.
    const Layout layout = replyLayoutOf(items);
    const QuickReplySet back = quickReplySetFromLayout(&layout);
    EXPECT_EQ(back.replies(), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(back.goingOverrides(), (QMap<QString, bool>{{"A", true}, {"B", false}}));
    // A is gone from the read set, since its tag held going=1 instead of read=1.
    EXPECT_EQ(back.read(), (QSet<QString>{"C"}));
}

TEST(QuickReplyLayoutTest, DefaultsPerPack) {
    EXPECT_EQ(defaultQuickRepliesFor(ThemePack::spaDaylight),
              QStringList({"On My Way", "Be There Soon", "Finishing up", "Running 5 over", "Can't right now"}));
    // "Finishing Up" and "Finishing up" differ between the packs, and labels are compared with
    // case, so the spelling matters.
    EXPECT_EQ(defaultQuickRepliesFor(ThemePack::classicDim),
              QStringList({"On My Way", "Be There Soon", "Finishing Up", "Can't Make It", "Send Someone Else"}));
}

TEST(QuickReplyLayoutTest, PickupOverridesFromLayout) {
    const Layout layout(
        "b", "acc", "Main", true, false,
        {LayoutItemSet("What", 1, "white", "black", "",
                       {replyItem("Ready ", "PICKUP=0;"), replyItem("Ready", "pickup=1;"),
                        replyItem("Fetch", "x;pickup=1"), replyItem(" ", "pickup=1;"), replyItem("Plain", "")})});
    // The tag name matches in any case and may follow other tokens, as in "x;pickup=1". "Ready "
    // is trimmed and comes first, so its 0 beats the later 1.
    EXPECT_EQ(pickupOverridesFromLayout(&layout), (PickupOverrides{{"Ready", false}, {"Fetch", true}}));
    EXPECT_TRUE(pickupOverridesFromLayout(nullptr).isEmpty());
}

TEST(QuickReplyLayoutTest, PageMeansPickup) {
    EXPECT_TRUE(pageMeansPickup(replyPage("anything", {"Hygienist", "Ready"}), {}));
    // The override switches Ready off, and the text "patient ready", which is enough for a page
    // without labels, does not bring it back.
    EXPECT_FALSE(pageMeansPickup(replyPage("patient ready", {"Hygienist", "Ready"}), {{"Ready", false}}));
    EXPECT_TRUE(pageMeansPickup(replyPage("patient ready", {}), {}));
}

TEST(QuickReplyLayoutTest, PagedStaffAndRoom) {
    const QStringList rooms{"Exam 2", "Lobby", "Lab"};
    const QStringList staff{"Dr Lee", "Ann", "Lab"};
    // In the expected pair the room comes first, then the staff member.
    EXPECT_EQ(pagedStaffAndRoom(replyPage("", {"Dr Lee", "Exam 2"}), rooms, staff),
              (PagedStaffAndRoom{"Exam 2", "Dr Lee"}));
    // Two rooms leave no single answer, so there is no result instead of a guess.
    EXPECT_FALSE(pagedStaffAndRoom(replyPage("", {"Dr Lee", "Exam 2", "Lobby"}), rooms, staff));
    EXPECT_FALSE(pagedStaffAndRoom(replyPage("", {"Lab", "Exam 2"}), rooms, staff));  // Lab is both
    // Blank labels still count as a composed message, so the text is not searched, while the next
    // page has none and is read by its text.
    EXPECT_FALSE(pagedStaffAndRoom(replyPage("Dr Lee to Exam 2", {" ", ""}), rooms, staff));
    // Text matches in any case, but the result carries the spelling from the lists.
    EXPECT_EQ(pagedStaffAndRoom(replyPage("dr lee to exam 2 please", {}), rooms, staff),
              (PagedStaffAndRoom{"Exam 2", "Dr Lee"}));
    // Ann is named twice but is one person, so the pair is still clear.
    EXPECT_EQ(pagedStaffAndRoom(replyPage("", {"Ann", "Lobby", "Ann"}), rooms, staff),
              (PagedStaffAndRoom{"Lobby", "Ann"}));
}
