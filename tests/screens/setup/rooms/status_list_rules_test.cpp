// The Rooms tab's rules: list names, the chip row, the reset and its cap, the
// destination choosers, row bindings, and the timer and reason changes.

#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/rooms/room_state_choices.h"
#include "screens/setup/rooms/row_bindings.h"

#include "models/layout/account_settings.h"

#include <gtest/gtest.h>

namespace corvane::testing {

namespace {

using namespace screens::setup;
using models::RoomStateButton;
using models::StatusList;

// The single state takes the list's id plus "s0", so list("l1", "Vets") owns a state "l1s0". One
// state is enough here because these tests tell lists apart by id and name.
StatusList list(const QString& id, const QString& name) {
    return StatusList(id, name,
                      {RoomStateButton({.id = id + QStringLiteral("s0"), .label = QStringLiteral("Free"), .tone = 0})});
}

// Keeps the lists' order, so a comparison against it checks the order as well as the names.
QStringList listNamesOf(const QList<StatusList>& lists) {
    QStringList out;
    for (const auto& l : lists) out << l.name();
    return out;
}

// The tag is where a row's list binding sits, as in "states=l1"; left empty, the button is bound
// to no list.
models::LayoutItem ruleButton(const QString& label, const QString& tag = {}) {
    return models::LayoutItem(label, 0, QStringLiteral("none"), tag);
}

}  // namespace

// Names are compared trimmed and without regard to case, and the error quotes the spelling already
// in use: typing "staff" is answered with "Staff". The built-in check also holds while renaming.
TEST(StatusListRules, ListNamesFollowTheBuiltInAndDuplicateRules) {
    const QList<StatusList> lists = {list(QStringLiteral("l0"), QStringLiteral("Staff")),
                                     list(QStringLiteral("people"), QStringLiteral("People"))};
    struct Case {
        QString name;
        // The id of the list being renamed, which is left out of the duplicate check; nullopt
        // stands for a new list.
        std::optional<QString> editing;
        std::optional<QString> error;
    } cases[] = {
        {QStringLiteral("   "), std::nullopt, QStringLiteral("Enter a name for this list")},
        {QStringLiteral("rooms"), std::nullopt, QStringLiteral("\"Rooms\" is the built-in list")},
        {QStringLiteral("  ROOMS "), QStringLiteral("l0"), QStringLiteral("\"Rooms\" is the built-in list")},
        {QStringLiteral("staff"), std::nullopt, QStringLiteral("A list called \"Staff\" already exists")},
        {QStringLiteral("PEOPLE"), QStringLiteral("l0"), QStringLiteral("A list called \"People\" already exists")},
        {QStringLiteral("STAFF"), QStringLiteral("l0"), std::nullopt},  // its own name in another case
        {QStringLiteral(" Clients "), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validateStatusListName(c.name, lists, c.editing), c.error) << c.name.toStdString();
}

// The order of the chips is part of the rule: the built-in list, the account's lists, the chips
// that add one, then the reset. At four lists the adding chips stay in the row but are inert,
// while the reset still works.
TEST(StatusListRules, ChipRowWithNoListsAndAtTheLimit) {
    auto labels = [](const QList<StatusListChip>& chips) {
        QStringList out;
        for (const auto& c : chips) out << c.label + (c.enabled ? QString() : QStringLiteral(" (inert)"));
        return out;
    };
    // An empty selected id means the built-in Rooms list, hence the selected first chip.
    const auto none = statusListChips({}, QString(), QStringLiteral("Patients"));
    EXPECT_EQ(labels(none), (QStringList{"Rooms", "+ People", "+ Patients", "+ New list", "Reset lists…"}));
    EXPECT_TRUE(none.first().selected);

    const QList<StatusList> four = {list("l0", "Staff"), list("l1", "Vets"), list("l2", "Drivers"),
                                    list("l3", "Nurses")};
    const auto full = statusListChips(four, QStringLiteral("l1"), QStringLiteral("Guests"));
    EXPECT_EQ(labels(full), (QStringList{"Rooms", "Staff", "Vets", "Drivers", "Nurses", "+ People (inert)",
                                         "+ Guests (inert)", "List limit reached (inert)", "Reset lists…"}));
    // Chip 0 is Rooms, so "l1", the second list, sits at index 2. Only the selected list is
    // editable; Staff at index 1 is not.
    EXPECT_TRUE(full[2].selected && full[2].editable);
    EXPECT_FALSE(full[0].selected || full[1].editable);

    // A list named people in any case hides "+ People"; "Clients" does not hide "+ Patients".
    const auto named = statusListChips({list("l0", " people "), list("l1", "Clients")}, {}, "Patients");
    // The comparison trims the name, but the chip shows it as stored, spaces included.
    EXPECT_EQ(labels(named), (QStringList{"Rooms", " people ", "Clients", "+ Patients", "+ New list", "Reset lists…"}));
}

// The cap is 8 for a patients-like list and 6 otherwise. Either sign is enough: "l1" qualifies by
// its trimmed name "guests", and "patients" by its id although it is called Clients. An unknown id
// falls back to 6 instead of failing.
TEST(StatusListRules, StateCapsByList) {
    const QList<StatusList> lists = {list("l0", "Staff"), list("l1", " guests "), list("patients", "Clients")};
    EXPECT_EQ(editingStatesMax(lists, QString()), 6);
    EXPECT_EQ(editingStatesMax(lists, "l0"), 6);
    EXPECT_EQ(editingStatesMax(lists, "l1"), 8);
    EXPECT_EQ(editingStatesMax(lists, "patients"), 8);
    EXPECT_EQ(editingStatesMax(lists, "gone"), 6);
    // Numbering starts from the count: five states give 5, and the built-in list's empty id adds
    // no prefix, so the new id is "s5".
    EXPECT_EQ(models::newRoomStateId(QList<RoomStateButton>(5, RoomStateButton({.id = "x", .label = "X", .tone = 0})),
                                     QString()),
              "s5");
    const QList<RoomStateButton> l2 = {RoomStateButton({.id = "l2s0", .label = "A", .tone = 0}),
                                       RoomStateButton({.id = "l2s3", .label = "B", .tone = 0}),
                                       RoomStateButton({.id = "l2s2", .label = "C", .tone = 0})};
    // Three states make the first candidate "l2s3", which is taken, so it moves on to "l2s4". The
    // gap at "l2s1" is not filled.
    EXPECT_EQ(models::newRoomStateId(l2, "l2"), "l2s4") << "from the count, up to the first free id";
}

// The reset drops lists that are a people or patients list by id or by name, keeps the others in
// their order, and appends a fresh People list and the starter's patient list. In the second case
// only Staff survives, and "l1" goes because of its name alone.
TEST(StatusListRules, ResetRemovesByIdAndNameKeepsOthersAndRespectsTheCap) {
    const models::StarterSet& dental = models::starterSetFor(models::StarterKind::dentalOffice);
    struct Case {
        QList<StatusList> lists;
        QStringList names;
        QSet<QString> removed;
    } cases[] = {
        {{}, {"People", dental.patientListName()}, {}},
        {{list("people", "Team"), list("l1", " Guests "), list("l2", "Staff"), list("patients", "Patients")},
         {"Staff", "People", dental.patientListName()},
         {"people", "l1", "patients"}},
        {{list("l0", "clients"), list("l1", "Staff"), list("l2", "Drivers")},
         {"Staff", "Drivers", "People", dental.patientListName()},
         {"l0"}},
    };
    for (const auto& c : cases) {
        const StatusListReset reset = resetStatusLists(c.lists, dental);
        EXPECT_EQ(listNamesOf(reset.lists), c.names);
        EXPECT_EQ(reset.removedIds, c.removed);
        // With no more than two lists kept, adding two stays within the limit of four. The last
        // case lands exactly on it.
        EXPECT_TRUE(listsBlockingReset(c.lists).isEmpty());
    }
    const StatusListReset reset = resetStatusLists({}, dental);
    const StatusList& people = reset.lists[0];
    // The People list takes at most three of the starter's states. This is an ASSERT because the
    // lines below index into them.
    ASSERT_EQ(people.states().size(), std::min<qsizetype>(3, dental.peopleStates().size()));
    EXPECT_EQ(people.id(), "people");
    EXPECT_EQ(people.states()[0].id(), "free");
    // Tones count up from 0 in step with the position, so the last of three states has tone 2.
    EXPECT_EQ(people.states().last().tone(), people.states().size() - 1);
    const StatusList& patients = reset.lists[1];
    EXPECT_EQ(patients.id(), "patients");
    // Patient states keep the starter's ids, while their tones cycle through four values: the
    // fifth state starts again at tone 0.
    for (int i = 0; i < patients.states().size(); ++i) {
        EXPECT_EQ(patients.states()[i].tone(), i % 4);
        EXPECT_EQ(patients.states()[i].id(), dental.patientStates()[i].id);
    }

    // Three kept lists and the two new ones do not fit in four: the kept ones are named.
    const QList<StatusList> crowded = {list("l0", "Staff"), list("l1", "Drivers"), list("l2", "Vets"),
                                       list("people", "People")};
    // People would be replaced by the reset, so it takes no place and is not named. The other
    // three plus two new lists make five.
    EXPECT_EQ(listsBlockingReset(crowded), (QStringList{"Staff", "Drivers", "Vets"}));
}

// Both choosers keep a saved destination that can no longer be found as an extra, flagged entry,
// so the user still sees what is set.
TEST(StatusListRules, DestinationChoicesMarkWhatTheBoardOrChannelsLack) {
    const auto rooms = roomColumnChoices({"Who", "What", " where "}, QStringLiteral("Rooms"));
    // One default entry, three columns, and the saved "Rooms" that the board lacks make five.
    ASSERT_EQ(rooms.size(), 5);
    // The default is labelled with the board's own spelling of the column, spaces included. With
    // no columns at all it reads "Where", as checked below.
    EXPECT_EQ(rooms[0], (ChoiceEntry{" where  (default)", std::nullopt, false}));
    EXPECT_EQ(rooms[3].value, " where ");
    EXPECT_EQ(rooms[4], (ChoiceEntry{"Rooms (not in this layout)", "Rooms", true}));
    EXPECT_EQ(roomColumnChoices({}, std::nullopt), (QList<ChoiceEntry>{{"Where (default)", std::nullopt, false}}));
    EXPECT_EQ(roomColumnChoices({"A", "B"}, "B").size(), 3) << "a present title is not added twice";

    auto channel = [](const QString& id, const QString& name, qint64 type) {
        models::ChannelItemData d;
        d.channelId = id;
        d.name = name;
        d.type = type;
        return models::ChannelItem(d);
    };
    const QList<models::ChannelItem> channels = {channel("m", "Master", 2), channel("u1", "Front", 5)};
    const auto known = roomStateChannelChoices(channels, QStringLiteral("m"));
    // The saved "m" adds no unavailable entry because the channel exists, unlike "gone", which
    // adds a third entry.
    EXPECT_EQ(known.size(), 2) << "a system channel is known but not offered";
    const auto missing = roomStateChannelChoices(channels, QStringLiteral("gone"));
    ASSERT_EQ(missing.size(), 3);
    EXPECT_EQ(missing[2], (ChoiceEntry{"(channel unavailable)", "gone", true}));
}

TEST(StatusListRules, BindingARowRewritesEveryButtonOfItInThatColumnOnly) {
    QList<EditSet> columns = {EditSet::blank("Who"), EditSet::blank("Where")};
    columns[0].items = {ruleButton("Room 1")};
    columns[1].items = {ruleButton("Room 1", "bid=a"), ruleButton(" Room 1 ", "states=l1"),
                        ruleButton("Room 1", "notaroom"), ruleButton("Room 2")};
    // Titles are trimmed and repeated ones collapse, so three of the buttons give two rows; the
    // one tagged notaroom gives none.
    EXPECT_EQ(columnRows(columns[1]), (QStringList{"Room 1", "Room 2"}));
    // The result counts the buttons rewritten: the untagged one and the one bound to "l1" both
    // move to "l2".
    EXPECT_EQ(bindRowIn(columns, 1, "Room 1", "l2"), 2);
    EXPECT_EQ(listIdOfRow(columns, 1, "Room 1"), "l2");
    EXPECT_EQ(models::statusListIdOf(columns[1].items[1]), "l2");
    EXPECT_TRUE(columns[1].items[0].tag().contains("bid=a")) << "other tokens stay";
    EXPECT_EQ(models::statusListIdOf(columns[1].items[2]), "") << "notaroom buttons are not rows";
    EXPECT_EQ(listIdOfRow(columns, 0, "Room 1"), "") << "another column is untouched";
    // An empty id removes the binding, and the buttons it was removed from are counted in the same
    // way.
    EXPECT_EQ(bindRowIn(columns, 1, "Room 1", ""), 2);
    EXPECT_EQ(listIdOfRow(columns, 1, "Room 1"), "");
    // A column index past the end changes nothing and returns 0.
    EXPECT_EQ(bindRowIn(columns, 5, "Room 1", "l2"), 0);

    columns[0].items = {ruleButton("Ann", "states=l1"), ruleButton("Bo", "states=people"),
                        ruleButton("Cy", "states=l3")};
    // Only Ann counts: Bo is bound to the target already, and Cy's "l3" is not among the ids to
    // replace.
    EXPECT_EQ(rebindIn(columns, {"l1", "people", "patients"}, "people"), 1);
    EXPECT_EQ(listIdOfRow(columns, 0, "Ann"), "people");
    EXPECT_EQ(listIdOfRow(columns, 0, "Cy"), "l3");
}

// Adding to an empty list starts from the default lengths. A new length leaves the result sorted,
// so 300 joins {600, 60} as {60, 300, 600}, but a length already present returns the list in its
// old order. Removing takes out every copy, yet leaves a sole remaining length alone.
TEST(StatusListRules, TimerChangesApplyToTheLengthsRead) {
    const QList<int> defaults = models::AccountSettings::defaultRoomTimers();
    struct Case {
        QList<int> read;
        bool add;
        int seconds;
        QList<int> expected;
    } cases[] = {
        {{}, true, 90, QList<int>{90} + defaults}, {{600, 60}, true, 300, {60, 300, 600}},
        {{600, 60}, true, 600, {600, 60}},                                   // already there: unchanged
        {{600, 60, 600}, false, 600, {60}},        {{60}, false, 60, {60}},  // the last length stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.add ? timersWithAdded(c.read, c.seconds) : timersWithout(c.read, c.seconds), c.expected);
    EXPECT_EQ(models::roomTimerWords(90), "1:30");
}

// Cleaning drops the separator characters and collapses spaces. Adding ignores an empty text and a
// reason that is present in another case, so "sick" leaves the count unchanged.
TEST(StatusListRules, ReasonsAreCleanedAddedOnceAndNeverAllRemoved) {
    const models::StaffDays days;
    struct Case {
        QString typed;
        QString cleaned;
        qsizetype count;
    } cases[] = {
        {QStringLiteral("  Jury;  duty  "), QStringLiteral("Jury duty"), days.reasons().size() + 1},
        {QStringLiteral("sick "), QStringLiteral("sick"), days.reasons().size()},
        {QStringLiteral(";=,@"), QString(), days.reasons().size()},
    };
    for (const auto& c : cases) {
        const QString cleaned = models::cleanStaffReason(c.typed);
        EXPECT_EQ(cleaned, c.cleaned);
        EXPECT_EQ(withReasonAdded(days, cleaned).reasons().size(), c.count) << c.typed.toStdString();
    }
    const models::StaffDays one = days.copyWith({.reasons = QStringList{"Other"}});
    // Removing the only reason returns the list unchanged; with more than one, the next check
    // loses exactly one.
    EXPECT_EQ(withReasonRemoved(one, "Other").reasons(), QStringList{"Other"});
    EXPECT_EQ(withReasonRemoved(days, "Sick").reasons().size(), days.reasons().size() - 1);
}

}  // namespace corvane::testing
