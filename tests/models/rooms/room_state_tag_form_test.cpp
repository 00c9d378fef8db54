/*
 * Pins the text form in which room-state buttons are kept in layout item tags. One fixed JSON text
 * is parsed into a set, its items are read into buttons, and the buttons are written back into a
 * set whose dump must equal the text. A table of single tags then shows how forgiving the reader
 * is. A bad or unknown optional token leaves that field at its default, while a missing id, a
 * blank label, a repeated id or a foreign marker drops the whole item.
 */
#include "models/rooms/room_state_layout.h"
#include "support/room_state_samples.h"

#include <gtest/gtest.h>

#include <optional>

using namespace corvane::models;
using namespace std::chrono_literals;

namespace {

// The room-states set exactly as an account holds it today: read and written
// back unchanged, byte for byte (other computers read it).
const char* const kStatesSetBytes =
    R"({"MessageName":"LayoutItemSet","Name":"States","Size":4,"ForegroundColor":"white","BackgroundColor":"black",)"
    R"("Tag":"roomstates;channel=ch-1;rooms=Rooms;","Items":[)"
    R"({"MessageName":"LayoutItem","Value":"Needs turning","SortOrder":0,"Sound":"none",)"
    R"("Tag":"roomstate;id=turning;tone=2;countdown=600;","Active":true,"MessageType":5},)"
    R"({"MessageName":"LayoutItem","Value":" Guest; \"waiting\" ","SortOrder":1,"Sound":"none",)"
    R"("Tag":"roomstate;id=waiting;tone=3;alert;countdown=60;","Active":true,"MessageType":5},)"
    R"({"MessageName":"LayoutItem","Value":"Bereit für Zimmer 3","SortOrder":2,"Sound":"none",)"
    R"("Tag":"roomstate;id=ready;tone=0;","Active":true,"MessageType":5},)"
    R"({"MessageName":"LayoutItem","Value":"Late","SortOrder":3,"Sound":"none",)"
    R"("Tag":"roomstate;id=s1;tone=-4;alert;countdown=43200;","Active":true,"MessageType":5})"
    R"(],"Active":true,"MessageType":5})";

// The byte comparison below depends on key order as well as values: Size stands before
// ForegroundColor, so keys sorted by name would already fail it.
Json statesSetFixture() { return Json::parse(kStatesSetBytes); }

TEST(RoomStateTagForm, TodaysBytesReadAndWriteBackUnchanged) {
    const Json stored = statesSetFixture();
    const LayoutItemSet set = LayoutItemSet::fromJson(stored);
    const auto buttons = roomStatesFromItems(set.items());
    // Compared before anything is written, so a reader and a writer that are wrong in matching
    // ways can't cancel each other out.
    EXPECT_EQ(buttons, corvane::testing::storedFormButtons());
    // The buttons carry neither the channel nor the rooms name, so both are passed in to rebuild
    // the set's own tag, "roomstates;channel=ch-1;rooms=Rooms;".
    const LayoutItemSet written = roomStatesItemSet(buttons, QStringLiteral("ch-1"), QStringLiteral("Rooms"));
    EXPECT_EQ(written.toJson().dump(), std::string(kStatesSetBytes));
}

TEST(RoomStateTagForm, EveryFieldSetRoundTrips) {
    // The second button sets just an id and a label, so fields left at their defaults make the
    // same round trip as filled ones.
    const QList<RoomStateButton> buttons{corvane::testing::everyFieldSet(), RoomStateButton({.id = "b", .label = "B"})};
    EXPECT_EQ(roomStatesFromItems(roomStatesToItems(buttons)), buttons);
}

// One stored item and what it should read as. The name becomes part of the test's name, so it must
// be unique and made of letters and digits.
struct TagItemCase {
    const char* name;
    const char* value;
    const char* tag;
    // None: the item is skipped.
    std::optional<RoomStateButton> read;
};

// Each item stands second, after a button with tone 0, so a tone it lacks is 1.
class RoomStateTagItem : public ::testing::TestWithParam<TagItemCase> {};

TEST_P(RoomStateTagItem, ReadsLeniently) {
    const auto& c = GetParam();
    // The first item also gives the RepeatedId case an id to clash with.
    const QList<LayoutItem> items{
        LayoutItem(QStringLiteral("First"), 0, QStringLiteral("none"), QStringLiteral("roomstate;id=first;tone=0;")),
        LayoutItem(QString::fromUtf8(c.value), 1, QStringLiteral("none"), QString::fromUtf8(c.tag))};
    const auto buttons = roomStatesFromItems(items);
    // An assert, not an expect, because buttons[1] below would be out of range if the item had
    // been dropped.
    ASSERT_EQ(buttons.size(), c.read ? 2 : 1);
    if (c.read) {
        EXPECT_EQ(buttons[1], *c.read);
    }
}

// A button "x" labelled "X" in second place, as most cases read.
const RoomStateButton kTaggedX({.id = "x", .label = "X", .tone = 1});

// 4294967296 is 2 to the 32nd, which would wrap to 0 in a 32-bit int; expecting 1 proves the tone
// is rejected and the place default used. A countdown of 43201 is one second past the longest
// allowed, so the button is kept without one. Alert counts as a bare token in any case, but not as
// "alerted" or "alert=1".
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomStateTagItem,
    ::testing::Values(
        TagItemCase{"Bare", "X", "roomstate;id=x;", kTaggedX},
        TagItemCase{"MarkerInAnyCase", "X", "RoomState;id=x;tone=4;", kTaggedX.with([](auto& b) { b.tone = 4; })},
        TagItemCase{"ToneNotANumber", "X", "roomstate;id=x;tone=x;", kTaggedX},
        TagItemCase{"ToneTooBig", "X", "roomstate;id=x;tone=4294967296;", kTaggedX},
        TagItemCase{"ToneNegative", "X", "roomstate;id=x;tone=-2;", kTaggedX.with([](auto& b) { b.tone = -2; })},
        TagItemCase{"AlertAnyCase", "X", "roomstate;id=x;ALERT;", kTaggedX.with([](auto& b) { b.alerts = true; })},
        TagItemCase{"AlertedIsAnotherToken", "X", "roomstate;id=x;alerted;", kTaggedX},
        TagItemCase{"AlertWithValue", "X", "roomstate;id=x;alert=1;", kTaggedX},
        TagItemCase{"Countdown", "X", "roomstate;id=x;countdown=90;",
                    kTaggedX.with([](auto& b) { b.countdown = 90s; })},
        TagItemCase{"CountdownTooLong", "X", "roomstate;id=x;countdown=43201;", kTaggedX},
        TagItemCase{"CountdownNotANumber", "X", "roomstate;id=x;countdown=soon;", kTaggedX},
        TagItemCase{"UnknownTokenIgnored", "X", "roomstate;id=x;colour=red;", kTaggedX},
        TagItemCase{"NoId", "X", "roomstate;tone=2;", std::nullopt},
        TagItemCase{"EmptyId", "X", "roomstate;id=;", std::nullopt},
        TagItemCase{"BlankLabel", "  ", "roomstate;id=x;", std::nullopt},
        TagItemCase{"RepeatedId", "X", "roomstate;id=first;", std::nullopt},
        TagItemCase{"NotARoomState", "X", "quickreply;id=x;", std::nullopt}),
    [](const ::testing::TestParamInfo<TagItemCase>& info) { return std::string(info.param.name); });

}  // namespace
