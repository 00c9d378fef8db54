/*
 * Pins how a reply is read: whether it says the sender is coming, whether it repeats an offered
 * quick reply, which known names it contains, and whether a label may be sent. Normalized text is
 * the basis for word matching. QuickReplySet adds overrides that take precedence over the wording,
 * and the typed-answer check works with such a set plus a length limit.
 */
#include "models/signals/reply_intents.h"
#include "models/board/quick_reply_set.h"

#include <gtest/gtest.h>

using namespace corvane::models;

TEST(ReplyIntentsTest, NormalizeKeepsLettersDigitsApostrophes) {
    // The curly apostrophe becomes a straight one, so both spellings of "can't" read alike. Runs
    // of punctuation and white space shrink to one space.
    EXPECT_EQ(normalizeReply(QString::fromUtf8("Can\u2019t,  right\tnow!")), " can't right now ");
    // Nothing is left between the two padding spaces, so text without words is not an empty
    // string.
    EXPECT_EQ(normalizeReply("!!!"), "  ");
    EXPECT_EQ(normalizeReply(QString::fromUtf8("Caf\u00e9 5")), " caf 5 ");
}

TEST(ReplyIntentsTest, GoingWordTable) {
    struct Case {
        const char* text;
        bool going;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"?!...", false},
        {"On my way!", true},
        {"on MY way", true},
        {"On my way, running late", false},
        {"5 min", true},
        {"10m", true},
        {"be there in 2 minutes", true},
        {"can\u2019t", false},
        {"cant", false},
        {"On My Way", true},
        {"Be There Soon", true},
        {"Finishing Up", false},
        {"Finishing up", false},
        {"Can't Make It", false},
        {"Send Someone Else", false},
        {"Running 5 over", false},
        {"Can't right now", false},
        {"omw", true},
        {"coming with a patient", false},
        {"OK", false},
        {"heading over", true},
        {"10 minutes away", true},
        {"10 hours", false},
    };
    // Going words can be cancelled by others: "On my way" is true, but "On my way, running late"
    // is false. A bare count of minutes is enough, as in "10m", while hours are not.
    for (const auto& c : cases) EXPECT_EQ(inferReplyMeansGoing(QString::fromUtf8(c.text)), c.going) << c.text;
}

TEST(ReplyIntentsTest, MeansGoingPrefersTrimmedOverride) {
    // "On My Way" is overridden without being among the offered replies, which shows that the
    // override alone is enough.
    const QuickReplySet set({"Finishing Up"}, {{"Finishing Up", true}, {"On My Way", false}});
    EXPECT_TRUE(set.meansGoing("Finishing Up"));
    EXPECT_TRUE(set.meansGoing("  Finishing Up "));
    EXPECT_FALSE(set.meansGoing("On My Way"));
    // Without an override the wording decides.
    EXPECT_TRUE(set.meansGoing("Be There Soon"));
}

TEST(ReplyIntentsTest, OffersNone) {
    EXPECT_FALSE(QuickReplySet().offersNone());
    EXPECT_TRUE(QuickReplySet({}, {}, {}, true).offersNone());
    // The flag by itself is not enough: one reply in the list makes the answer false.
    EXPECT_FALSE(QuickReplySet({"x"}, {}, {}, true).offersNone());
}

TEST(ReplyIntentsTest, TypedGoingAnswer) {
    const QuickReplySet set;
    EXPECT_TRUE(isTypedGoingAnswer("  on my way  ", set));
    EXPECT_FALSE(isTypedGoingAnswer("", set));
    EXPECT_FALSE(isTypedGoingAnswer("   ", set));
    // 9 + 31 = 40 characters keeps this within the limit, so the refusal below comes from the
    // wording: the padding is glued to "way" and breaks the phrase.
    const QString forty = QStringLiteral("on my way") + QString(31, u'x');
    ASSERT_EQ(forty.size(), 40);
    EXPECT_FALSE(isTypedGoingAnswer(forty, set));  // one word, not going
    // 10 + 30 = 40 characters, with the space keeping "way" a whole word. One more character makes
    // 41, which is refused.
    const QString going40 = QStringLiteral("on my way ") + QString(30, u'z');
    EXPECT_TRUE(isTypedGoingAnswer(going40, set));
    EXPECT_FALSE(isTypedGoingAnswer(going40 + u'z', set));
}

TEST(ReplyIntentsTest, QuickReplyMessage) {
    const QStringList replies{"On My Way", " Be There Soon "};
    EXPECT_TRUE(isQuickReplyMessage(" ON MY WAY ", replies));
    EXPECT_TRUE(isQuickReplyMessage("be there soon", replies));
    EXPECT_FALSE(isQuickReplyMessage("  ", replies));
    // A blank message matches nothing, even when the list holds a blank reply.
    EXPECT_FALSE(isQuickReplyMessage("", {""}));
    EXPECT_FALSE(isQuickReplyMessage("On My Way now", replies));
}

TEST(ReplyIntentsTest, NamesInTextLongestFirstClaiming) {
    struct Case {
        const char* text;
        QStringList names;
        QStringList found;
    } cases[] = {
        {"Exam 2 is free", {"Exam", "Exam 2"}, {"Exam 2"}},
        {"Room 10 please", {"Room 1"}, {}},
        {"Laboratory", {"Lab"}, {}},
        {"lab, then LAB", {"Lab"}, {"Lab", "Lab"}},
        {"Exam 2 and Exam", {"Exam", "Exam 2"}, {"Exam 2", "Exam"}},
        {"Dr Smith to Lobby", {" Lobby ", "Dr Smith", "", "  "}, {"Dr Smith", " Lobby "}},
        {"x\u00e9Lobby\u00e9", {"Lobby"}, {"Lobby"}},
        {"Lobby Lobby", {"Lobby", "Lobby"}, {"Lobby", "Lobby"}},
        {"Op 1", {}, {}},
        {"", {"Lobby"}, {}},
        {"aaa aa", {"aa"}, {"aa"}},
    };
    // Results follow the order in the text, and the longest name claims its stretch, so "Exam 2"
    // does not also yield "Exam". A claimed stretch is used once: two equal names over "Lobby
    // Lobby" give two results, not four. Names match trimmed but come back as given, as " Lobby "
    // shows. An accented letter does not count as part of a word, so "Lobby" between two of them
    // is found.
    for (const auto& c : cases) {
        EXPECT_EQ(namesInText(QString::fromUtf8(c.text), c.names), c.found) << c.text;
    }
}

TEST(ReplyIntentsTest, LabelGuardTable) {
    struct Case {
        const char* label;
        const char* code;  // null: may be sent
    } cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"On My Way", nullptr},
        {"a@b", "email"},
        {"Patient Ready", nullptr},
        {"patient ready", nullptr},
        {"Patient Green is waiting", "name"},
        {"Mr. Smith", "name"},
        {"mrs jones", nullptr},
        {"Guest Ready then Guest Bob", "name"},
        {"Room 12", nullptr},
        {"Room 123", "number"},
        {"Rooms 1 and 2", "number"},
        {"Back at 3.30", "number"},
        {"Pt Checked in", nullptr},
        {"PATIENT GREEN", nullptr},
    };
    // The name check depends on capitals: "Mr. Smith" is held back, "mrs jones" and "PATIENT
    // GREEN" pass, and "Patient Ready" passes as a status. Two digits are fine, but three in a row
    // or two separate groups are not.
    for (const auto& c : cases) {
        const auto code = replyLabelGuard(QString::fromUtf8(c.label));
        if (c.code) {
            EXPECT_EQ(code, QString::fromLatin1(c.code)) << c.label;
        } else {
            // The streamed part is evaluated when the expectation fails, and then the code has a
            // value, so the dereference is valid.
            EXPECT_FALSE(code) << c.label << " -> " << code->toStdString();
        }
    }
    EXPECT_EQ(replyLabelGuard(QString(41, u'a')), "too_long");
    EXPECT_FALSE(replyLabelGuard(QString(40, u'a')));
    // 44 characters as given but 40 once trimmed, so length is measured after trimming.
    EXPECT_FALSE(replyLabelGuard(QStringLiteral("  ") + QString(40, u'a') + QStringLiteral("  ")));
}
