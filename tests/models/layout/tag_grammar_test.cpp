/*
 * Checks the tag text on layout buttons: how tokens are read, how a key is set or removed, and how
 * LayoutItem builds its button id and purpose on top of that. A tag is a list of tokens split at
 * ";", each either a bare word or key=value. Changing a key rewrites the list and puts the new
 * token last, while a change without effect gives back the same item. The last tests cover purpose
 * names and how board columns are found by title.
 */
#include "models/layout/tag_grammar.h"
#include "models/layout/layout_item.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace corvane::models;

namespace {

TEST(TagGrammarTest, TagValue) {
    struct Case {
        const char* tag;
        const char* key;
        std::optional<QString> expected;
    };
    // Keys ignore case and values are trimmed, but a space before "=" belongs to the key, so "is
    // =who" does not match. Only the first "=" splits, which leaves "a=b=c" whole. "island" must
    // not match "is", and a bare "is" has no value.
    const Case cases[] = {
        {"bid=;bid=abc;", "bid", std::nullopt},  // first token wins even when empty
        {"  IS=Who  ;", "is", QString("Who")},
        {"is =who;", "is", std::nullopt},
        {"note=a=b=c;", "note", QString("a=b=c")},
        {"x;is= where ;", "is", QString("where")},
        {"", "is", std::nullopt},
        {"island=1;is=what", "is", QString("what")},
        {"is", "is", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(tagValue(c.tag, c.key), c.expected) << c.tag;
}

TEST(TagGrammarTest, HasTagToken) {
    struct Case {
        const char* tag;
        const char* token;
        bool expected;
    };
    // The token may be passed with its ";" and in any case, but it must equal a whole token:
    // neither "alerting" nor "is=alert" counts as "alert".
    const Case cases[] = {
        {" Alert ;x;", "alert;", true}, {"alerting;", "alert", false}, {"a;alert", "ALERT", true},
        {"", "alert", false},           {"is=alert;", "alert", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hasTagToken(c.tag, c.token), c.expected) << c.tag << " " << c.token;
}

TEST(TagGrammarTest, TagWithKeyValue) {
    struct Case {
        const char* tag;
        const char* key;
        std::optional<QString> value;
        const char* expected;
    };
    // The old token is dropped wherever it stood and the new one goes last. Null and an empty
    // string both just remove it. The other tokens are tidied on the way, so " a ;;  b;" becomes
    // "a;b;", whereas the new value is written as given, spaces included.
    const Case cases[] = {
        {"is=who;hidden;", "is", QString("what"), "hidden;is=what;"},
        {"is=who;hidden;", "is", std::nullopt, "hidden;"},
        {"is=who;hidden;", "is", QString(""), "hidden;"},
        {"", "is", std::nullopt, ""},
        {" a ;;  b;", "bid", std::nullopt, "a;b;"},
        {"IS=who;x", "is", QString(" spaced "), "x;is= spaced ;"},
        {"bid=old;is=who;", "bid", QString("new"), "is=who;bid=new;"},
    };
    for (const auto& c : cases) EXPECT_EQ(tagWithKeyValue(c.tag, c.key, c.value), c.expected) << c.tag;
}

TEST(TagGrammarTest, NewButtonIdIsEightLowerCaseAlphanumerics) {
    QSet<QString> seen;
    QSet<QChar> chars;
    for (int i = 0; i < 500; ++i) {
        const QString id = newButtonId();
        ASSERT_EQ(id.size(), 8);
        for (QChar c : id) {
            EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')) << id.toStdString();
            chars.insert(c);
        }
        seen.insert(id);
    }
    // There are 36 to the power of 8 possible ids, about 2.8 trillion, so a repeat among 500
    // points to a broken generator and not to bad luck.
    EXPECT_EQ(seen.size(), 500);
    EXPECT_EQ(chars.size(), 36);  // 4000 draws reach every character
}

TEST(ButtonPurposeItemTest, ButtonIdOperations) {
    const LayoutItem withId("x", 0, "none", "bid=abc12345;is=who;");
    EXPECT_EQ(withId.buttonId(), QString("abc12345"));
    // An id that is already there is kept, so minting twice does not give a button a new identity.
    EXPECT_TRUE(withId.withIdMinted().isSameAs(withId));
    EXPECT_TRUE(withId.withButtonId("abc12345").isSameAs(withId));
    EXPECT_EQ(withId.withButtonId("zzz").tag(), "is=who;bid=zzz;");

    const LayoutItem noId("x", 3, "2", "is=who;");
    const auto minted = noId.withIdMinted();
    ASSERT_TRUE(minted.buttonId().has_value());
    // The new id is appended, so the existing tokens stay in front of it.
    EXPECT_TRUE(minted.tag().startsWith("is=who;bid="));
    EXPECT_TRUE(minted.tag().endsWith(";"));
    EXPECT_EQ(minted.sortOrder(), 3);
    EXPECT_EQ(minted.sound(), "2");
}

TEST(ButtonPurposeItemTest, PurposeOperations) {
    const LayoutItem where("x", 0, "none", "is=where;");
    EXPECT_EQ(where.purposeTag(), ButtonPurpose::where);
    EXPECT_TRUE(where.withPurpose(ButtonPurpose::where).isSameAs(where));
    EXPECT_EQ(where.withPurpose(ButtonPurpose::detail).tag(), "is=detail;");
    EXPECT_EQ(where.withPurpose(std::nullopt).tag(), "");

    const LayoutItem unknown("x", 0, "none", "is=boss;");
    EXPECT_EQ(unknown.purposeTag(), std::nullopt);
    // "boss" is no known purpose and reads as none. Asking for none is therefore no change, and
    // the unknown token stays, whereas a known purpose is removed as shown above.
    EXPECT_TRUE(unknown.withPurpose(std::nullopt).isSameAs(unknown));
}

TEST(ButtonPurposeTest, ByNameAndLabels) {
    EXPECT_EQ(purposeByName(QString(" Where ")), ButtonPurpose::where);
    EXPECT_EQ(purposeByName(QString("boss")), std::nullopt);
    EXPECT_EQ(purposeByName(std::nullopt), std::nullopt);
    EXPECT_EQ(buttonPurposeLabel(ButtonPurpose::detail), "Detail");
    EXPECT_EQ(buttonPurposeName(ButtonPurpose::detail), "detail");
    QString text;
    // The temporary QDebug ends with this statement, so the text is complete on the next line.
    // Trimming keeps the check free of any space the stream adds.
    QDebug(&text) << ButtonPurpose::who;
    EXPECT_EQ(text.trimmed().toStdString(), "ButtonPurpose.who");
}

TEST(ButtonPurposeTest, BoardColumns) {
    struct Case {
        QStringList titles;
        std::optional<QString> configured;
        int who;
        int defaultRoom;
        int resolved;
    };
    // Without a "where" title the last column is the room column, as in "Front desk", "Back
    // office". Without a "who" title the first column other than that one is used, and -1 means
    // none is left, as with "Where" alone. A configured title is tried exactly, then ignoring
    // case, and an unknown or empty one falls back to the default.
    const Case cases[] = {
        {{"Who", "What", "Where"}, std::nullopt, 0, 2, 2},
        {{"What", "Where"}, std::nullopt, 0, 1, 1},
        {{"Where"}, std::nullopt, -1, 0, 0},
        {{}, QString("x"), -1, -1, -1},
        {{"Where", "Rooms"}, QString("rooms"), 1, 0, 1},
        {{"Where", "Rooms"}, QString("nothing"), 1, 0, 0},
        {{"Front desk", "Back office"}, std::nullopt, 0, 1, 1},
        {{" rooms ", "Rooms"}, QString("Rooms"), 0, 1, 1},  // exact match first
        {{"a", " WHO "}, QString(""), 1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(whoColumnIndex(c.titles), c.who) << c.titles.join(',').toStdString();
        EXPECT_EQ(defaultRoomColumnIndex(c.titles), c.defaultRoom) << c.titles.join(',').toStdString();
        EXPECT_EQ(resolveRoomColumn(c.titles, c.configured), c.resolved) << c.titles.join(',').toStdString();
    }
}

}  // namespace
