/*
 * Checks how layout records are read from loosely written JSON, written back out, and changed
 * through methods that return records instead of altering the one they are called on. Input text
 * goes through layoutJson into a fromJson reader, and the tests then look at the accessors or at
 * the dumped text. Two kinds of sameness matter here: == compares content, while isSameAs is used
 * to show that a change without effect hands back the very same record. Tags are lists of tokens
 * closed by ";", and the flag, pickup and sound tests follow how those tokens are dropped and
 * appended.
 */
#include "models/layout/layout.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

Json layoutJson(const char* text) { return Json::parse(text); }

// Keeps the set's own order and does no sorting, so a comparison against this list also checks the
// order the reader or copy method produced.
QStringList values(const LayoutItemSet& set) {
    QStringList out;
    for (const auto& item : set.items()) out << item.value();
    return out;
}

TEST(LayoutTest, ReadsLowerCaseKeysAndIdFromId) {
    // The keys mix several spellings, such as "itemsets", "VALUE" and "sortorder", and each must
    // still be found. Anna comes first in the text but has sort order 1, so the expected list Ben,
    // Anna shows that items are sorted on reading.
    const auto layout = Layout::fromJson(layoutJson(R"({"id": "L1", "name": "Board", "itemsets": [
        {"name": "Who", "items": [{"value": "Anna", "sortorder": 1}, {"VALUE": "Ben", "sortOrder": 0}]}]})"));
    EXPECT_EQ(layout.layoutId(), "L1");
    EXPECT_EQ(layout.name(), "Board");
    ASSERT_EQ(layout.itemSets().size(), 1);
    EXPECT_EQ(layout.itemSets()[0].name(), "Who");
    EXPECT_EQ(values(layout.itemSets()[0]), (QStringList{"Ben", "Anna"}));
}

TEST(LayoutTest, LayoutIdFallsThroughToIdOnlyWhenAbsentOrNull) {
    struct Case {
        const char* json;
        const char* id;
    };
    // Null counts as absent, so "Id" is used. An empty string counts as given and stops the
    // fallback, which is why the second case yields "" and not "B". A number is taken as its text,
    // 12 becoming "12".
    const Case cases[] = {{R"({"LayoutId": null, "Id": "B"})", "B"},
                          {R"({"LayoutId": "", "Id": "B"})", ""},
                          {R"({"Id": "B"})", "B"},
                          {R"({"LayoutId": 12})", "12"},
                          {R"({})", ""}};
    for (const auto& c : cases) EXPECT_EQ(Layout::fromJson(layoutJson(c.json)).layoutId(), c.id) << c.json;
}

TEST(LayoutTest, FlagsReadLeniently) {
    struct Case {
        const char* json;
        bool isDefault;
        bool horizontal;
    };
    // Text is accepted in any letter case, but the number 1 does not count as true. The third case
    // has two keys that differ only in case; the one written first decides, so the flag is true.
    const Case cases[] = {{R"({"IsDefault": "TRUE"})", true, false},
                          {R"({"IsDefault": 1, "HorizontalControlButtons": true})", false, true},
                          {R"({"isdefault": true, "IsDefault": false})", true, false}};
    for (const auto& c : cases) {
        const auto layout = Layout::fromJson(layoutJson(c.json));
        EXPECT_EQ(layout.isDefault(), c.isDefault) << c.json;
        EXPECT_EQ(layout.horizontalControlButtons(), c.horizontal) << c.json;
    }
}

TEST(LayoutTest, WrongShapesGiveDefaults) {
    // The first three texts are not objects at all, the fourth gives an object where a list
    // belongs, and the fifth a list with no object in it. Reading must end in an empty layout and
    // must not throw, since an exception would fail the test too.
    for (const char* text : {"null", "[]", "3", R"({"ItemSets": {"a": 1}})", R"({"ItemSets": [1, "x", null]})"}) {
        const auto layout = Layout::fromJson(layoutJson(text));
        EXPECT_TRUE(layout.itemSets().isEmpty()) << text;
        EXPECT_TRUE(layout.layoutId().isEmpty()) << text;
    }
}

TEST(LayoutItemSetTest, SortsItemsStablyAndSkipsNonObjects) {
    // Sort order "2" is text and 1 is a number, yet both must compare as numbers. The bare 7 is
    // dropped without spoiling its neighbours. Size and colours are missing, so their defaults
    // show: 1, white and black.
    const auto set = LayoutItemSet::fromJson(
        layoutJson(R"({"Items": [{"Value": "two", "SortOrder": "2"}, {"Value": "one", "SortOrder": 1}, 7]})"));
    EXPECT_EQ(values(set), (QStringList{"one", "two"}));
    EXPECT_EQ(set.size(), 1);
    EXPECT_EQ(set.foregroundColor(), "white");
    EXPECT_EQ(set.backgroundColor(), "black");

    // A and C tie at sort order 2. A stable sort moves B to the front and leaves A before C, as
    // they were written; an unstable one could swap them.
    const auto stable = LayoutItemSet::fromJson(layoutJson(
        R"({"Items": [{"Value": "A", "SortOrder": 2}, {"Value": "B", "SortOrder": 0}, {"Value": "C", "SortOrder": 2}]})"));
    EXPECT_EQ(values(stable), (QStringList{"B", "A", "C"}));
}

TEST(LayoutItemSetTest, SizeReadsAsInteger) {
    struct Case {
        const char* json;
        qint64 size;
    };
    // Numeric text is converted and 2.9 is cut down to 2, not rounded to 3. Text that is no number
    // and null both give the default 1. Zero and negative sizes pass through unclamped, so callers
    // must cope with them.
    const Case cases[] = {{R"({"Size": "3"})", 3}, {R"({"Size": 2.9})", 2}, {R"({"Size": "wide"})", 1},
                          {R"({"Size": 0})", 0},   {R"({"Size": -2})", -2}, {R"({"Size": null})", 1}};
    for (const auto& c : cases) EXPECT_EQ(LayoutItemSet::fromJson(layoutJson(c.json)).size(), c.size) << c.json;
}

TEST(LayoutItemTest, SoundReadsAsText) {
    EXPECT_EQ(LayoutItem::fromJson(layoutJson("{}")).sound(), "none");
    EXPECT_EQ(LayoutItem::fromJson(layoutJson(R"({"Sound": 3})")).sound(), "3");
    EXPECT_EQ(LayoutItem::fromJson(layoutJson(R"({"Sound": null})")).sound(), "none");
}

TEST(LayoutWriterTest, ItemAndSetWriteExactKeysInOrder) {
    const LayoutItem item("Ready \"now\"", 4, "2", "bid=abc;");
    // Comparing the whole dumped string fixes key order, spacing and escaping at once. Renaming,
    // moving or adding a key in the writer breaks this test.
    EXPECT_EQ(item.toJson().dump(),
              R"({"MessageName":"LayoutItem","Value":"Ready \"now\"","SortOrder":4,"Sound":"2","Tag":"bid=abc;",)"
              R"("Active":true,"MessageType":5})");
    // Items go out in list order with their own sort orders.
    const LayoutItemSet set("Who", 2, "red", "blue", "people;", {LayoutItem("B", 9), LayoutItem("A", 1)});
    // B has sort order 9 and still goes out before A with 1. Reading this text back would put A
    // first, because fromJson sorts and the writer does not.
    EXPECT_EQ(
        set.toJson().dump(),
        R"({"MessageName":"LayoutItemSet","Name":"Who","Size":2,"ForegroundColor":"red","BackgroundColor":"blue",)"
        R"("Tag":"people;","Items":[{"MessageName":"LayoutItem","Value":"B","SortOrder":9,"Sound":"none","Tag":"",)"
        R"("Active":true,"MessageType":5},{"MessageName":"LayoutItem","Value":"A","SortOrder":1,"Sound":"none",)"
        R"("Tag":"","Active":true,"MessageType":5}],"Active":true,"MessageType":5})");
}

TEST(LayoutWriterTest, CachedLayoutReadsBack) {
    // Both flags, the set size, the item sound and its tag differ from their defaults, so losing
    // one of them in the cache form would break the equality below.
    const Layout layout("L", "A", "Board", true, true,
                        {LayoutItemSet("Who", 3, "white", "black", "", {LayoutItem("x", 1, "4", "is=who;")})});
    const Json cached = layout.toCacheJson();
    QStringList keys;
    // Walking the object in its own order checks that these six keys exist, that no other key is
    // there, and that they come in this sequence.
    for (auto it = cached.begin(); it != cached.end(); ++it) keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys,
              (QStringList{"LayoutId", "AccountId", "Name", "IsDefault", "HorizontalControlButtons", "ItemSets"}));
    EXPECT_EQ(Layout::fromJson(cached), layout);
    // Unicode and quotes survive the round trip through text.
    const Layout named("L", "A", QString::fromUtf8("Praxis M\xC3\xBCller \"Nord\""), false, false, {});
    EXPECT_EQ(Layout::fromJson(*parseJson(named.toCacheJson().dump())).name(), named.name());
}

TEST(LayoutItemTest, PlainFlags) {
    const LayoutItem start("x", 0, "none", "bid=abc;");
    const auto hidden = start.withHidden(true);
    // The flag is appended behind the existing tokens and closed with ";". Taking it off again
    // must restore the starting tag exactly.
    EXPECT_EQ(hidden.tag(), "bid=abc;hidden;");
    EXPECT_TRUE(hidden.isHidden());
    EXPECT_EQ(hidden.withHidden(false).tag(), "bid=abc;");
    // Setting a flag that is already set, or clearing one that is not, returns the same record, so
    // callers can use isSameAs to see that nothing changed.
    EXPECT_TRUE(hidden.withHidden(true).isSameAs(hidden));
    EXPECT_TRUE(start.withHidden(false).isSameAs(start));
    // Removal ignores letter case and also finds a last token that lacks its ";", so "a;Hidden"
    // becomes "a;".
    EXPECT_EQ(LayoutItem("x", 0, "none", "HIDDEN;is=who;").withHidden(false).tag(), "is=who;");
    EXPECT_EQ(LayoutItem("x", 0, "none", "a;Hidden").withHidden(false).tag(), "a;");

    EXPECT_EQ(start.withNotARoom(true).tag(), "bid=abc;notaroom;");
    EXPECT_EQ(start.withFullWidth(true).tag(), "bid=abc;full-width;");
    EXPECT_TRUE(LayoutItem("x", 0, "none", "FULL-WIDTH;").isFullWidth());
    // A substring anywhere counts.
    EXPECT_TRUE(LayoutItem("x", 0, "none", "is=unhidden;").isHidden());
    // A last token without ";" is closed before the flag goes behind it.
    EXPECT_EQ(LayoutItem("x", 0, "none", "bid=abc").withHidden(true).tag(), "bid=abc;hidden;");
    // Value, sort order and sound are kept.
    const auto kept = LayoutItem("v", 7, "3", "").withNotARoom(true);
    EXPECT_EQ(kept.value(), "v");
    EXPECT_EQ(kept.sortOrder(), 7);
    EXPECT_EQ(kept.sound(), "3");
}

TEST(LayoutItemTest, PickupOverride) {
    const LayoutItem item("x", 0, "none", "pickup=0;is=what;");
    // The result is an optional, so comparing with false tells "switched off" apart from "not
    // set"; an empty optional would not be equal to false.
    EXPECT_EQ(item.pickupOverride(), false);
    const auto on = item.withPickupOverride(true);
    // The old pickup token is removed and the new one goes to the end, which is why "is=what;" now
    // comes first. Passing nullopt removes the token without a replacement.
    EXPECT_EQ(on.tag(), "is=what;pickup=1;");
    EXPECT_EQ(on.pickupOverride(), true);
    EXPECT_EQ(on.withPickupOverride(std::nullopt).tag(), "is=what;");
    EXPECT_TRUE(on.withPickupOverride(true).isSameAs(on));
    const LayoutItem none("x", 0, "none", "is=what;");
    EXPECT_TRUE(none.withPickupOverride(std::nullopt).isSameAs(none));
    EXPECT_EQ(LayoutItem("x", 0, "none", "PICKUP=1").pickupOverride(), true);
    EXPECT_EQ(LayoutItem("x", 0, "none", "PICKUP=1").withPickupOverride(false).tag(), "pickup=0;");
}

TEST(LayoutItemTest, ExtendedSound) {
    const LayoutItem three("x", 1, "3", "sound=12;");
    // A usable id in the sound field wins over the tag, so the result is 3 although the tag says
    // 12.
    EXPECT_EQ(three.extendedSound(), 3);
    const auto twelve = three.withExtendedSound(12);
    // Id 12 does not fit the sound field, which drops to "none" while the tag carries the id.
    // Going back to 4 reverses this and must also clear the tag token.
    EXPECT_EQ(twelve.sound(), "none");
    EXPECT_EQ(twelve.tag(), "sound=12;");
    EXPECT_EQ(twelve.extendedSound(), 12);
    const auto four = twelve.withExtendedSound(4);
    EXPECT_EQ(four.sound(), "4");
    EXPECT_FALSE(four.tag().contains("sound="));
    // Always a new record, even when nothing changes.
    EXPECT_FALSE(four.withExtendedSound(4).isSameAs(four));

    struct Case {
        const char* tag;
        int id;
    };
    // 50 is still accepted and 51 reads as 0. With "sound=x;sound=7;" the first token decides even
    // though it is unreadable, so the 7 is not tried. Spaces around the number and an upper-case
    // key do no harm.
    const Case cases[] = {{"sound=50;", 50}, {"sound=51;", 0}, {"sound=x;sound=7;", 0}, {"SOUND= 9 ;", 9}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(LayoutItem("x", 0, "none", c.tag).extendedSound(), c.id) << c.tag;
}

TEST(LayoutItemTest, CopyWithKeepsWhatIsNotGiven) {
    const LayoutItem item("a", 1, "2", "t;");
    const auto renamed = item.copyWith(QString("b"));
    EXPECT_EQ(renamed.value(), "b");
    EXPECT_EQ(renamed.sortOrder(), 1);
    EXPECT_EQ(renamed.sound(), "2");
    EXPECT_EQ(renamed.tag(), "t;");
    // Arguments are positional optionals: nullopt keeps the value, and 5 replaces only the sort
    // order. Passing values equal to the present ones, as in the last check, gives back the same
    // record.
    EXPECT_EQ(item.copyWith(std::nullopt, 5).sortOrder(), 5);
    EXPECT_TRUE(item.copyWith().isSameAs(item));
    EXPECT_TRUE(item.copyWith(QString("a"), 1).isSameAs(item));
}

TEST(LayoutItemSetTest, CopyWithAndWithItems) {
    const LayoutItemSet set("Where", 2, "red", "blue", "rooms;", {LayoutItem("A", 0)});
    const auto copy = set.copyWith({LayoutItem("B", 0)}, "Rooms");
    EXPECT_EQ(copy.name(), "Rooms");
    EXPECT_EQ(copy.size(), 2);
    EXPECT_EQ(copy.foregroundColor(), "red");
    EXPECT_EQ(copy.tag(), "rooms;");
    EXPECT_EQ(values(copy), QStringList{"B"});
    // Handing a set its own items counts as no change, so the record itself comes back.
    EXPECT_TRUE(set.withItems(set.items()).isSameAs(set));
    EXPECT_EQ(set.withItems({}).name(), "Where");
}

TEST(LayoutItemSetTest, VisibleItemSetsKeepsUntouchedSetsIdentical) {
    const LayoutItemSet first("A", 1, "white", "black", "", {LayoutItem("a", 0)});
    const LayoutItemSet second("B", 2, "white", "black", "t",
                               {LayoutItem("b", 0), LayoutItem("h", 1, "none", "Hidden;")});
    const LayoutItemSet allHidden("C", 1, "white", "black", "", {LayoutItem("h", 0, "none", "hidden;")});
    // A set with nothing hidden must come back as the same record. The second set loses its hidden
    // item but keeps size 2, so size is not an item count. The third stays in the list with no
    // items, which keeps the positions of all sets unchanged.
    const auto visible = visibleItemSets({first, second, allHidden});
    ASSERT_EQ(visible.size(), 3);
    EXPECT_TRUE(visible[0].isSameAs(first));
    EXPECT_FALSE(visible[1].isSameAs(second));
    EXPECT_EQ(values(visible[1]), QStringList{"b"});
    EXPECT_EQ(visible[1].size(), 2);
    EXPECT_EQ(visible[1].tag(), "t");
    EXPECT_TRUE(visible[2].items().isEmpty());
}

}  // namespace
