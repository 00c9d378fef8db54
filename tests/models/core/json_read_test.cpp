/*
 * Checks the helpers that read loosely typed JSON without failing on odd input. ci and exact look
 * up a key and return a pointer, null when it is absent; asBool, asInt, textOf and textList accept
 * such a pointer and turn a missing or unsuitable value into a fallback or an empty result.
 * parseJson comes before them and reports bad or too deeply nested text as absent. Text conversion
 * between UTF-8 and QString is checked last.
 */
#include "models/core/json_read.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace corvane::models;

namespace {

Json j(const char* text) { return Json::parse(text); }

TEST(JsonReadTest, CiWalksKeysInDocumentOrderFirstMatchWins) {
    const Json map = j(R"({"itemsets": 1, "ItemSets": 2, "ITEMSETS": 3})");
    // The first key in the document wins, not the best match: the result is 1 although "ItemSets"
    // is spelled exactly like the wanted key and holds 2.
    ASSERT_NE(ci(map, "ItemSets"), nullptr);
    EXPECT_EQ(*ci(map, "ItemSets"), 1);
    // The pointer leads into a temporary Json, so it has to be read within the same expression.
    EXPECT_EQ(*ci(j(R"({"Other": 0, "ITEMSETS": 3, "itemsets": 1})"), "itemSets"), 3);
    EXPECT_EQ(ci(map, "Items"), nullptr);
    EXPECT_EQ(ci(j("[1,2]"), "a"), nullptr);
    EXPECT_EQ(ci(j("null"), "a"), nullptr);
}

// The string literal is split after the escape because "e" is a hex digit and would be taken as
// part of it.
TEST(JsonReadTest, CiMatchesKeysThatLowerCaseToTheWantedKey) {
    // The Kelvin sign lower-cases to "k".
    const Json map =
        j("{\"\xE2\x84\xAA"
          "ey\": 7}");
    // Folding ASCII letters alone would miss this key.
    ASSERT_NE(ci(map, "key"), nullptr);
    EXPECT_EQ(*ci(map, "KEY"), 7);
}

TEST(JsonReadTest, ExactIsCaseSensitive) {
    const Json map = j(R"({"signalId": 1, "SignalId": 2})");
    EXPECT_EQ(*exact(map, "SignalId"), 2);
    EXPECT_EQ(exact(map, "SIGNALID"), nullptr);
    EXPECT_EQ(exact(j("\"x\""), "x"), nullptr);
}

TEST(JsonReadTest, AsBool) {
    struct Case {
        const char* json;
        bool expected;
    };
    // A string must be "true" in any case, with no space around it. The number 1 is false.
    const Case cases[] = {{"true", true},           {"false", false},     {R"("TRUE")", true}, {R"("True")", true},
                          {R"("yes")", false},      {"1", false},         {"null", false},     {R"(["true"])", false},
                          {R"({"true":1})", false}, {R"(" true")", false}};
    for (const auto& c : cases) {
        const Json v = j(c.json);
        EXPECT_EQ(asBool(&v), c.expected) << c.json;
    }
    EXPECT_FALSE(asBool(nullptr));
}

TEST(JsonReadTest, AsInt) {
    struct Case {
        const char* json;
        qint64 expected;
    };
    // 99 is the fallback and no case has it as a real value, so it marks a refusal. Numbers are
    // cut toward zero, so -2.9 gives -2, but the string "3.5" is refused. Strings may have outer
    // spaces and a sign. Values outside the signed 64-bit range fall back and are not clamped:
    // 9223372036854775807 passes as a number, one more as a string does not.
    const Case cases[] = {
        {"3", 3},
        {"-4", -4},
        {"2.9", 2},
        {"-2.9", -2},
        {R"("3")", 3},
        {R"("  -12 ")", -12},
        {R"("+7")", 7},
        {R"("x")", 99},
        {R"("3.5")", 99},
        {R"("")", 99},
        {"true", 99},
        {"null", 99},
        {"[1]", 99},
        {R"({"a":1})", 99},
        {"1e300", 99},
        {"18446744073709551615", 99},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {R"("-9223372036854775808")", std::numeric_limits<qint64>::min()},
        {R"("9223372036854775808")", 99},
        {R"("0x10")", 99},
        {R"("- 1")", 99},
    };
    for (const auto& c : cases) {
        const Json v = j(c.json);
        EXPECT_EQ(asInt(&v, 99), c.expected) << c.json;
    }
    EXPECT_EQ(asInt(nullptr, 5), 5);
    EXPECT_EQ(asInt(nullptr), 0);
    // JSON text has no way to write infinity or NaN, so these are built in code.
    const Json inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(asInt(&inf, 1), 1);
    const Json nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(asInt(&nan, 1), 1);
}

TEST(JsonReadTest, TextOf) {
    struct Case {
        const char* json;
        QString expected;
    };
    // Null takes the fallback, but an empty string is a real value and stays empty. An array
    // prints as compact JSON.
    const Case cases[] = {
        {R"("abc")", "abc"}, {"3", "3"},       {"-3", "-3"},
        {"2.5", "2.5"},      {"true", "true"}, {"false", "false"},
        {"null", "fb"},      {R"("")", ""},    {"[1,\"a\"]", "[1,\"a\"]"},
    };
    for (const auto& c : cases) {
        const Json v = j(c.json);
        EXPECT_EQ(textOf(&v, "fb"), c.expected) << c.json;
    }
    EXPECT_EQ(textOf(nullptr, "fb"), "fb");
    EXPECT_EQ(textOf(nullptr), QString());
    const Json umlaut =
        j("\"Gr\xC3\xBC\xC3\x9F"
          "e\"");
    EXPECT_EQ(textOf(&umlaut), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                 "e"));
}

TEST(JsonReadTest, TextListKeepsNullsAsEmptyText) {
    const Json v = j(R"([null, 3, "a", true])");
    // A null keeps its place as empty text, so later entries do not shift.
    EXPECT_EQ(textList(&v), (QStringList{"", "3", "a", "true"}));
    const Json notList = j(R"("a")");
    EXPECT_TRUE(textList(&notList).isEmpty());
    EXPECT_TRUE(textList(nullptr).isEmpty());
}

TEST(JsonReadTest, ParseFailureReadsAsAbsent) {
    EXPECT_FALSE(parseJson(std::string_view("{")).has_value());
    EXPECT_FALSE(parseJson(std::string_view("")).has_value());
    // The syntax is valid, but the number is too large for a double.
    EXPECT_FALSE(parseJson(std::string_view("[1e999]")).has_value());
    EXPECT_FALSE(parseJson(std::string_view("\"\xFF\"")).has_value());  // invalid UTF-8
    EXPECT_FALSE(parseJson(QStringLiteral("{\"a\":}")).has_value());
    const auto ok = parseJson(QStringLiteral("{\"b\":1,\"a\":2}"));
    ASSERT_TRUE(ok.has_value());
    // The lookup by ci depends on this order, as its first match wins.
    EXPECT_EQ(ok->begin().key(), "b");  // document order kept
}

TEST(JsonReadTest, DeepNestingReadsAsAbsentAndNeverCrashes) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Nesting of 100000 is refused and 100 is accepted; the exact limit between them is not fixed
    // here.
    EXPECT_FALSE(parseJson(std::string_view(deep)).has_value());
    const std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(parseJson(std::string_view(fine)).has_value());
    // Brackets inside strings do not count.
    const std::string inString = "\"" + std::string(10000, '[') + "\"";
    EXPECT_TRUE(parseJson(std::string_view(inString)).has_value());

    // A deep value built in code still prints without recursing to death.
    Json built = Json::array();
    // Moving the value in avoids copying the whole nested array on every pass.
    for (int i = 0; i < 5000; ++i) built = Json::array({std::move(built)});
    // Too deep to print, it gives the fallback, unlike the shallow array in the TextOf test.
    EXPECT_EQ(textOf(&built, "deep"), "deep");
    EXPECT_FALSE(asBool(&built));
    EXPECT_EQ(asInt(&built, 4), 4);
}

TEST(JsonReadTest, TextRoundTripsThroughUtf8) {
    const QString text = QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x94\x94");
    // The text holds a two-byte and a four-byte UTF-8 character; the second is a surrogate pair in
    // QString.
    EXPECT_EQ(toQString(toUtf8(text)), text);
    EXPECT_EQ(toQString(std::string("\xFF"
                                    "a"))
                  .size(),
              2);  // invalid byte becomes a replacement character
}

}  // namespace
