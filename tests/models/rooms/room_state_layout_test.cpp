/*
 * Checks how room state buttons are stored in a layout and which wording they start with.
 * roomStatesToItems turns each button into an item with a tag of tokens, and roomStatesFromItems
 * reads the items back while skipping unusable ones and keeping to a limit. The set around them
 * has its own tag with the channel and the title of the room column. The last tests cover the
 * default buttons for each theme pack and the noun for a person, which depends on an override
 * shared by the whole program.
 */
#include "models/rooms/room_state_layout.h"
#include "models/rooms/room_state_defaults.h"

#include <gtest/gtest.h>

using namespace corvane::models;
using namespace std::chrono_literals;

namespace {

LayoutItem item(const QString& value, const QString& tag) { return LayoutItem(value, 0, QStringLiteral("none"), tag); }

Layout stateLayoutOf(QList<LayoutItemSet> sets) {
    return Layout(QStringLiteral("id"), {}, kRoomStatesLayoutName, false, false, std::move(sets));
}

LayoutItemSet setOf(const QString& tag, QList<LayoutItem> items) {
    return LayoutItemSet(QStringLiteral("States"), items.size(), QStringLiteral("white"), QStringLiteral("black"), tag,
                         std::move(items));
}

// The order is id, tone, alert, countdown, with the last two left out when unset and the countdown
// in seconds. The label is the item's value and not part of the tag, so its semicolon and blanks
// do no harm and the list reads back equal.
TEST(RoomStatesToItems, WritesTheTagTokensInOrder) {
    const QList<RoomStateButton> buttons{
        RoomStateButton(
            {.id = QStringLiteral("turning"), .label = QStringLiteral("Needs turning"), .tone = 2, .countdown = 600s}),
        RoomStateButton({.id = QStringLiteral("waiting"),
                         .label = QStringLiteral(" Guest; waiting "),
                         .tone = 3,
                         .alerts = true,
                         .countdown = 60s}),
        RoomStateButton({.id = QStringLiteral("ready"), .label = QStringLiteral("Ready"), .tone = 0})};
    const auto items = roomStatesToItems(buttons);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].tag(), QStringLiteral("roomstate;id=turning;tone=2;countdown=600;"));
    EXPECT_EQ(items[1].tag(), QStringLiteral("roomstate;id=waiting;tone=3;alert;countdown=60;"));
    EXPECT_EQ(items[1].value(), QStringLiteral(" Guest; waiting "));
    EXPECT_EQ(items[1].sortOrder(), 1);
    EXPECT_EQ(items[2].tag(), QStringLiteral("roomstate;id=ready;tone=0;"));
    EXPECT_EQ(items[2].sound(), QStringLiteral("none"));
    EXPECT_EQ(roomStatesFromItems(items), buttons);
}

TEST(RoomStatesFromItems, SkipsClaimsAndCaps) {
    const QList<LayoutItem> items{
        item(QStringLiteral("  "), QStringLiteral("roomstate;id=a;")),        // claims a, blank label
        item(QStringLiteral("A"), QStringLiteral("roomstate;id=a;tone=1;")),  // a already claimed
        item(QStringLiteral("B"), QStringLiteral("quickreply;id=b;")),        // not a room state
        item(QStringLiteral("C"), QStringLiteral("RoomState;tone=2;")),       // no id
        item(QStringLiteral("D"), QStringLiteral("roomstate;id=d;tone=x;countdown=43200;alerted;")),
        item(QStringLiteral("E"), QStringLiteral("roomstate;id=e;countdown=43201;Alert;")),
        item(QStringLiteral("F"), QStringLiteral("roomstate;id=f;tone=7;countdown=0;")),
    };
    // Only d, e and f remain. The blank item is dropped but still uses up the id a, so the later
    // item with that id is dropped as well.
    const auto buttons = roomStatesFromItems(items);
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0].id(), QStringLiteral("d"));
    EXPECT_EQ(buttons[0].tone(), 0);  // untoned: the number accepted so far
    EXPECT_EQ(buttons[0].countdown(), 43200s);
    EXPECT_FALSE(buttons[0].alerts());  // "alerted" is another token
    // The item e has no tone token either. One button was accepted before it, so it gets 1.
    EXPECT_EQ(buttons[1].tone(), 1);
    // The longest countdown accepted is 43200 seconds, twelve hours. One second more, or 0 as for
    // f, means no countdown, but the button itself is kept.
    EXPECT_FALSE(buttons[1].countdown());
    EXPECT_TRUE(buttons[1].alerts());
    EXPECT_EQ(buttons[2].tone(), 7);
    EXPECT_FALSE(buttons[2].countdown());

    QList<LayoutItem> many;
    for (int i = 0; i < 9; ++i) many << item(QStringLiteral("S%1").arg(i), QStringLiteral("roomstate;id=s%1;").arg(i));
    // The limit is 6 unless the caller passes another. It holds for the whole layout too: sets of
    // 4 and 5 items give 6 buttons, not 9.
    EXPECT_EQ(roomStatesFromItems(many).size(), 6);
    EXPECT_EQ(roomStatesFromItems(many, 8).size(), 8);
    EXPECT_EQ(roomStatesFromLayout(stateLayoutOf({setOf({}, many.mid(0, 4)), setOf({}, many.mid(4))})).size(), 6);
    EXPECT_TRUE(roomStatesFromLayout(std::nullopt).isEmpty());
}

TEST(RoomStateSetTag, CleansTheTitleOnly) {
    // A semicolon inside the title would end the token early, so it is removed and the title
    // trimmed. An empty channel or a blank title leaves its token out.
    EXPECT_EQ(roomStateSetTag(std::nullopt, QStringLiteral(" ;Rooms; ")), QStringLiteral("roomstates;rooms=Rooms;"));
    EXPECT_EQ(roomStateSetTag(QString(), QStringLiteral("  ")), QStringLiteral("roomstates;"));
    EXPECT_EQ(roomStateSetTag(QStringLiteral("ch-1"), QStringLiteral("Treatment rooms")),
              QStringLiteral("roomstates;channel=ch-1;rooms=Treatment rooms;"));
}

// The first set names a channel but isn't a roomstates set, and the second has an empty channel.
// Both are passed over, so the values come from the third, whose tag is recognised in spite of its
// capitals.
TEST(RoomStateConfigFromLayout, ReadsChannelAndColumnFromRoomStatesSets) {
    const Layout layout =
        stateLayoutOf({setOf(QStringLiteral("other;channel=x;"), {}), setOf(QStringLiteral("roomstates;channel=;"), {}),
                       setOf(QStringLiteral("RoomStates;channel=ch-2;rooms=Where;"),
                             roomStatesToItems(defaultRoomStatesFor(std::nullopt)))});
    EXPECT_EQ(roomStateChannelFromLayout(layout), QStringLiteral("ch-2"));
    EXPECT_EQ(roomColumnFromLayout(layout), QStringLiteral("Where"));
    EXPECT_FALSE(roomStateChannelFromLayout(std::nullopt));
    const RoomStateConfig config = roomStateConfigFromLayout(layout);
    EXPECT_EQ(config.buttons().size(), 5);
    EXPECT_EQ(config.channel(), QStringLiteral("ch-2"));
    // Without a column title the tag ends after the channel.
    const LayoutItemSet set = roomStatesItemSet(config.buttons(), QStringLiteral("c"), std::nullopt);
    EXPECT_EQ(set.name(), QStringLiteral("States"));
    EXPECT_EQ(set.size(), 5);
    EXPECT_EQ(set.tag(), QStringLiteral("roomstates;channel=c;"));
}

// No pack and the classic packs give the clinical words, the spa packs speak of guests. Ids and
// tones are what stored boards and colours hang on, so a change in the order of the defaults shows
// up here.
TEST(RoomStateDefaults, WordingFollowsThePack) {
    const auto clinical = defaultRoomStatesFor(std::nullopt);
    ASSERT_EQ(clinical.size(), 5);
    EXPECT_EQ(clinical[1].id(), QStringLiteral("inUse"));
    EXPECT_EQ(clinical[1].label(), QStringLiteral("Patient in"));
    EXPECT_EQ(clinical[4].tone(), 4);
    const auto spa = defaultRoomStatesFor(ThemePack::spaDaylight);
    EXPECT_EQ(spa[2].label(), QStringLiteral("Needs turning"));
    EXPECT_EQ(defaultPeopleStatesFor(ThemePack::spaDim)[1].label(), QStringLiteral("With a guest"));
    EXPECT_EQ(defaultPeopleStatesFor(ThemePack::classicDim)[2].tone(), 3);
    const auto patients = defaultPatientStatesFor(ThemePack::classicDaylight);
    ASSERT_EQ(patients.size(), 4);
    EXPECT_EQ(patients[0].label(), QStringLiteral("Checked in"));
    EXPECT_EQ(patients[1].tone(), 3);
    EXPECT_EQ(defaultPatientStatesFor(ThemePack::spaDim)[3].label(), QStringLiteral("Checking out"));
    for (const auto& b : clinical) {
        EXPECT_FALSE(b.alerts());
        EXPECT_FALSE(b.countdown());
    }
    EXPECT_EQ(defaultPatientListNameFor(ThemePack::spaDim), QStringLiteral("Guests"));
    EXPECT_EQ(defaultPatientListNameFor(std::nullopt), QStringLiteral("Patients"));
    // Without a pack there is no vocabulary value, although the default texts above still come out
    // in clinical words.
    EXPECT_FALSE(vocabularyFor(std::nullopt));
    EXPECT_EQ(vocabularyFor(ThemePack::classicDaylight), RoomStateVocabulary::clinical);
}

TEST(PersonNoun, OverrideWinsAndListNamesAreMadeSingular) {
    // The override outlives a test, so it is cleared before the first check and again after the
    // last one that sets it. Left in place, it would change the noun for later tests in the same
    // process.
    setPersonNounOverride(std::nullopt);
    EXPECT_EQ(personNoun(std::nullopt), QStringLiteral("Patient"));
    EXPECT_EQ(personNoun(ThemePack::spaDim), QStringLiteral("Guest"));
    EXPECT_EQ(personNounPlural(ThemePack::spaDim), QStringLiteral("Guests"));
    setPersonNounOverride(QStringLiteral("Client"));
    EXPECT_EQ(personNoun(ThemePack::spaDim), QStringLiteral("Client"));
    EXPECT_EQ(personNounPlural(std::nullopt), QStringLiteral("Clients"));
    setPersonNounOverride(std::nullopt);

    // Outer blanks go first, then one final s in either case; the rest keeps its letters. A lone S
    // stays, since removing it would leave no noun, and a blank name gives no value.
    EXPECT_EQ(personNounFromListName(QStringLiteral("  Guests  ")), QStringLiteral("Guest"));
    EXPECT_EQ(personNounFromListName(QStringLiteral("CLIENTS")), QStringLiteral("CLIENT"));
    EXPECT_EQ(personNounFromListName(QStringLiteral("S")), QStringLiteral("S"));
    EXPECT_EQ(personNounFromListName(QStringLiteral("Staff")), QStringLiteral("Staff"));
    EXPECT_FALSE(personNounFromListName(QStringLiteral("   ")));
    EXPECT_FALSE(personNounFromListName(std::nullopt));
}

}  // namespace
