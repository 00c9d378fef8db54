/*
 * Tests the decisions made about an incoming page: whether it is an emergency or merely a reply,
 * how it may be answered, who acknowledged it, and what the user is told after a quick reply. Two
 * helpers build the broadcast and acknowledgement messages, and most tests run a table of rows
 * through one or two functions. The functions get all they need as arguments, including the time,
 * so no clock or connection is involved.
 */
#include "models/signals/incoming_rules.h"
#include "models/board/quick_reply_layout.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

// Values go into the composed items, apart from the message text. Several rules below depend on
// that difference.
NotifySignalBroadcasted page(const QString& message, const QStringList& channels, const QStringList& values = {}) {
    SignalFields f;
    f.signalId = QStringLiteral("s1");
    f.message = message;
    f.channels = channels;
    qint64 order = 0;
    for (const QString& v : values) f.composedMessage.append(notifications::LayoutItem(order++, v, {}, {}));
    return NotifySignalBroadcasted(f, f.signalId);
}

// The device name travels beside the signal, not inside its acknowledgement entries, so a test can
// leave either one empty.
NotifySignalAcknowledged ack(const QString& deviceName, const QList<Acknowledgement>& entries) {
    SignalFields f;
    f.signalId = QStringLiteral("s1");
    f.acknowledgments = entries;
    return NotifySignalAcknowledged(f, deviceName);
}

}  // namespace

TEST(IncomingRules, Emergencies) {
    const QSet<QString> known = {QStringLiteral("old-em")};
    // Channels that count as emergency ones besides the session's current one, so a page on a
    // former emergency channel is still recognised.
    struct Row {
        QStringList channels;
        QString sessionEmergency;
        QSet<QString> known;
        bool emergency;
    };
    const Row rows[] = {
        {{"em"}, "em", {}, true},         // before the known set is loaded
        {{"old-em"}, "em", known, true},  // once the emergency channel
        {{"a", "em"}, "em", {}, true},    // any of its channels
        {{"a"}, "em", known, false},      // an ordinary channel
        {{""}, "", {}, false},            // no emergency channel set
        {{}, "em", known, false},         // no channels
    };
    for (const Row& r : rows)
        EXPECT_EQ(isEmergencySignal(page("x", r.channels), r.sessionEmergency, r.known), r.emergency)
            << r.channels.join(',').toStdString();
}

TEST(IncomingRules, ReplyPages) {
    const QStringList labels = {"On My Way", "Be There Soon"};
    EXPECT_TRUE(isReplyPage(page("On My Way", {"a"}), labels));
    // Case and surrounding spaces are ignored when the message is matched against the labels.
    EXPECT_TRUE(isReplyPage(page("  on my way ", {"a"}), labels));
    EXPECT_FALSE(isReplyPage(page("On My Way", {"a"}, {"Anna"}), labels)) << "composed items make a page";
    EXPECT_FALSE(isReplyPage(page("Room 3", {"a"}), labels));
    EXPECT_FALSE(isReplyPage(page("", {"a"}), labels));
}

TEST(IncomingRules, WhoAcknowledged) {
    struct Row {
        QString deviceName;
        QList<Acknowledgement> entries;
        QString text;
    };
    // The device name comes first, then the last entry: of u0 and u1 it is u1 that is named. An
    // entry with an empty first field falls back to its second, d1. A name made of a
    // text-direction override, a control character and a space has nothing visible left, so it
    // counts as empty.
    const Row rows[] = {
        {"Front desk", {Acknowledgement("u1", "d1")}, "\u2713 Acknowledged by Front desk"},
        {"", {Acknowledgement("u0", "d0"), Acknowledgement("u1", "d1")}, "\u2713 Acknowledged by u1"},
        {"", {Acknowledgement("", "d1")}, "\u2713 Acknowledged by d1"},
        {"", {}, "\u2713 Acknowledged by a device"},
        {"\u202E\x01 ", {}, "\u2713 Acknowledged by a device"},
    };
    for (const Row& r : rows) EXPECT_EQ(acknowledgedByText(ack(r.deviceName, r.entries)), r.text);
    // A name of 100,000 characters must be cut, so that a message from another device can't flood
    // the display.
    EXPECT_LE(acknowledgerName(ack(QString(100000, QLatin1Char('n')), {})).size(), 81);
}

TEST(IncomingRules, TypedAnswerWindow) {
    // Times are in milliseconds and the window includes both ends: from 1000 it runs to 1000 +
    // 120,000 = 121,000.
    EXPECT_TRUE(typedAnswerOpen(1000, 1000));
    EXPECT_TRUE(typedAnswerOpen(1000, 121'000)) << "exactly 120 s still counts";
    EXPECT_FALSE(typedAnswerOpen(1000, 121'001));
    EXPECT_FALSE(typedAnswerOpen(1000, 122'000));
    EXPECT_FALSE(typedAnswerOpen(5000, 1000)) << "a clock that went back answers nothing";
}

TEST(IncomingRules, QuickReplyNotices) {
    using N = std::optional<QuickReplyNotice>;
    // The flags stand in the order of the function's arguments after the label. No notice means
    // that nothing is shown.
    struct Row {
        bool sent, acked, panel, undo;
        N notice;
        QuickReplyRetry retry;
    };
    const QString r = QStringLiteral("On My Way");
    // An open panel or an offered undo hides the notice of full success, but not a failure: the
    // last row has undo set and still reports both parts. With the panel set, the failure texts
    // are shorter and leave out the reply's label.
    const Row rows[] = {
        {true, true, false, false, QuickReplyNotice{"Sent: \"On My Way\"", false}, {false, false}},
        {true, true, false, true, std::nullopt, {false, false}},
        {true, true, true, false, std::nullopt, {false, false}},
        {true, false, false, false, QuickReplyNotice{"Sent, but not acknowledged: \"On My Way\"", true}, {false, true}},
        {false, true, false, false, QuickReplyNotice{"Not sent: \"On My Way\"", true}, {true, false}},
        {false,
         false,
         false,
         false,
         QuickReplyNotice{"Not sent, and not acknowledged: \"On My Way\"", true},
         {true, true}},
        {true, false, true, false, QuickReplyNotice{"Not recorded", true}, {false, true}},
        {false, true, true, false, QuickReplyNotice{"Not sent", true}, {true, false}},
        {false,
         false,
         false,
         true,
         QuickReplyNotice{"Not sent, and not acknowledged: \"On My Way\"", true},
         {true, true}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(quickReplyNotice(r, row.sent, row.acked, row.panel, row.undo), row.notice)
            << row.sent << row.acked << row.panel << row.undo;
        // The retry depends on the two results alone and repeats just the part that failed, so a
        // reply that was sent isn't sent twice.
        EXPECT_EQ(quickReplyRetry(row.sent, row.acked), row.retry);
    }
}

TEST(IncomingRules, HowAnOrdinaryPageIsAnswered) {
    const QStringList labels = {"On My Way", "Be There Soon"};
    const std::optional<NotifySignalBroadcasted> none;
    const std::optional<NotifySignalBroadcasted> ordinary = page("Room 3", {"a"});
    const std::optional<NotifySignalBroadcasted> reply = page("On My Way", {"a"});
    using A = IncomingAnswer;
    struct Row {
        std::optional<NotifySignalBroadcasted> incoming;
        bool emergency, shownHere, accountOffers;
        A answer;
    };
    // Quick replies need an ordinary page that is shown here and an account that offers them. If
    // one of the last two is missing, a plain acknowledgement remains. A reply page gets just that
    // as well, so replies aren't answered with further replies, and an emergency gets no answer
    // from this rule.
    const Row rows[] = {
        {none, false, true, true, A::none},
        {ordinary, true, true, true, A::none},
        {ordinary, false, true, true, A::quickReplies},
        {ordinary, false, false, true, A::acknowledge},
        {ordinary, false, true, false, A::acknowledge},
        {reply, false, true, true, A::acknowledge},
    };
    for (const Row& r : rows)
        EXPECT_EQ(incomingAnswer(r.incoming, r.emergency, r.shownHere, r.accountOffers, labels), r.answer);

    // A default set still offers replies, while an empty one with its last argument true means
    // they were switched off. That flag is what separates the two empty sets.
    EXPECT_TRUE(accountRepliesOffered(true, QuickReplySet()));
    EXPECT_TRUE(accountRepliesOffered(true, QuickReplySet(labels, {}, {}, true)));
    EXPECT_FALSE(accountRepliesOffered(true, QuickReplySet({}, {}, {}, true))) << "switched off";
    EXPECT_FALSE(accountRepliesOffered(false, QuickReplySet(labels)));

    EXPECT_EQ(quickReplyLabelsOr(labels, ThemePack::spaDim), labels);
    // An empty label list falls back to the defaults of the given theme.
    EXPECT_EQ(quickReplyLabelsOr({}, ThemePack::classicDim), defaultQuickRepliesFor(ThemePack::classicDim));
}

TEST(IncomingRules, NamesTheIncomingPageCarries) {
    const QStringList staff = {"Anna", "Ben"};
    const QStringList rooms = {"Room 1", "Room 2"};
    const std::optional<NotifySignalBroadcasted> p = page("", {"a"}, {"Room 2", "Anna", "x", "Ben", "Room 1"});
    EXPECT_EQ(incomingStaffNames(p, staff), (QSet<QString>{"Anna", "Ben"}));
    // The page's order decides, not the room list's: "Room 2" comes first among the composed
    // values although the list starts with "Room 1".
    EXPECT_EQ(incomingRoomName(p, rooms), QStringLiteral("Room 2"));
    EXPECT_TRUE(incomingStaffNames(std::nullopt, staff).isEmpty());
    EXPECT_EQ(incomingRoomName(std::nullopt, rooms), std::nullopt);
    EXPECT_EQ(incomingRoomName(page("Room 1", {"a"}), rooms), std::nullopt) << "only composed values count";
}
