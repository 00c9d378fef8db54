/*
 * Checks the lists of status buttons a board can offer besides the room states, and the links that
 * tie a board button to one of them. The lists live in layout sets whose tag starts with
 * statuslist; statusListsToSets writes them and statusListsFromLayout reads them under limits on
 * lists and states. A board button names its list with a states token in its own tag, which
 * statusListByRoom gathers into a map. statusButtonsFor then takes that map and the lists and
 * settles which buttons a name gets, falling back step by step when a link leads to nothing
 * usable.
 */
#include "models/people/status_list.h"
#include "models/rooms/room_state_defaults.h"
#include "models/rooms/room_state_layout.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

// The number i goes into id, label and tone, so lists of different length or prefix compare
// unequal and a test can tell which list it was given.
QList<RoomStateButton> states(int count, const QString& prefix = QStringLiteral("s")) {
    QList<RoomStateButton> list;
    for (int i = 0; i < count; ++i)
        list << RoomStateButton({.id = prefix + QString::number(i), .label = QStringLiteral("L%1").arg(i), .tone = i});
    return list;
}

LayoutItemSet set(const QString& name, const QString& tag, QList<LayoutItem> items = {}) {
    return LayoutItemSet(name, items.size(), QStringLiteral("white"), QStringLiteral("black"), tag, std::move(items));
}

// The layout has no name, so these readers have to find their sets by tag alone.
Layout layoutOf(QList<LayoutItemSet> sets) { return Layout({}, {}, {}, false, false, std::move(sets)); }

LayoutItem statusButton(const QString& value, const QString& tag = {}) {
    return LayoutItem(value, 0, QStringLiteral("none"), tag);
}

// A list is a patient list by its exact id patients, or by a known name compared without case and
// outer blanks. The id is strict: Patients with a capital doesn't count when the name is Staff.
// Being a patient list raises the limit from 6 states to 8.
TEST(StatusList, PatientListRulesAndLimits) {
    EXPECT_TRUE(isPatientList(QStringLiteral("patients"), QStringLiteral("Whatever")));
    EXPECT_TRUE(isPatientList(QStringLiteral("l0"), QStringLiteral(" guests ")));
    EXPECT_TRUE(isPatientList(QStringLiteral("l0"), QStringLiteral("CLIENTS")));
    EXPECT_FALSE(isPatientList(QStringLiteral("Patients"), QStringLiteral("Staff")));
    EXPECT_EQ(maxStatesForList(QStringLiteral("l0"), QStringLiteral("Guests")), 8);
    EXPECT_EQ(maxStatesForList(QStringLiteral("l0"), QStringLiteral("Staff")), 6);
}

// Sets that are skipped use up none of the four places. The room states set, the second l0 and the
// set without an id fall out, leaving l0, l1, l2 and l3, and l4 comes too late. Nine states are
// cut to 8 for Guests and to 6 for Front desk. A missing name token is replaced by the trimmed set
// name, and a blank set name by the id.
TEST(StatusList, ReadsAtMostFourListsWithFirstIdWinning) {
    QList<LayoutItemSet> sets;
    sets << set(QStringLiteral("ignored"), QStringLiteral("roomstates;"), roomStatesToItems(states(2)));
    sets << set(QStringLiteral("x"), QStringLiteral("statuslist;id=l0;name=Guests;"), roomStatesToItems(states(9)));
    sets << set(QStringLiteral("y"), QStringLiteral("StatusList;id=l0;name=Again;"));  // repeated id
    sets << set(QStringLiteral(" Front desk "), QStringLiteral("statuslist;id=l1;"), roomStatesToItems(states(9)));
    sets << set(QStringLiteral("  "), QStringLiteral("statuslist;id=l2;"));
    sets << set(QStringLiteral("z"), QStringLiteral("statuslist;name=No id;"));
    sets << set(QStringLiteral("w"), QStringLiteral("statuslist;id=l3;name=Four;"));
    sets << set(QStringLiteral("v"), QStringLiteral("statuslist;id=l4;name=Five;"));
    const auto lists = statusListsFromLayout(layoutOf(sets));
    ASSERT_EQ(lists.size(), 4);
    EXPECT_EQ(lists[0].name(), QStringLiteral("Guests"));
    EXPECT_EQ(lists[0].states().size(), 8);
    EXPECT_EQ(lists[1].name(), QStringLiteral("Front desk"));
    EXPECT_EQ(lists[1].states().size(), 6);
    EXPECT_EQ(lists[2].name(), QStringLiteral("l2"));
    EXPECT_EQ(lists[3].id(), QStringLiteral("l3"));
    EXPECT_TRUE(statusListsFromLayout(std::nullopt).isEmpty());
}

// A list with an empty id stands for the rooms' own states and isn't written, so two lists give
// one set. Semicolons end a token in the tag, so they are taken out of id and name: " l;0 "
// becomes l0. What is read back therefore equals the cleaned list and not the one passed in.
TEST(StatusList, WritesOneSetPerStoredListAndReadsItBack) {
    const QList<StatusList> lists{StatusList(QString(), QStringLiteral("Rooms"), states(2)),
                                  StatusList(QStringLiteral(" l;0 "), QStringLiteral(" Treatment; rooms "), states(3))};
    const auto sets = statusListsToSets(lists);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].tag(), QStringLiteral("statuslist;id=l0;name=Treatment rooms;"));
    EXPECT_EQ(sets[0].name(), QStringLiteral("Treatment rooms"));
    EXPECT_EQ(sets[0].size(), 3);
    const auto back = statusListsFromLayout(layoutOf(sets));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0], StatusList(QStringLiteral("l0"), QStringLiteral("Treatment rooms"), states(3)));
}

TEST(StatusList, PatientButtonsPreferIdThenNamedListWithStates) {
    const QList<StatusList> lists{StatusList(QStringLiteral("l0"), QStringLiteral("Patients"), {}),
                                  StatusList(QStringLiteral("l1"), QStringLiteral(" Clients "), states(2))};
    // The first list has a fitting name but no states, so the search goes on to Clients. The name
    // comes back as stored, blanks included.
    EXPECT_EQ(patientButtonsFrom(lists), states(2));
    EXPECT_EQ(patientListNameFrom(lists), QStringLiteral(" Clients "));
    // The id patients wins over a fitting name even when its list stands later.
    const QList<StatusList> withId{lists[1], StatusList(QStringLiteral("patients"), QStringLiteral("P"), states(1))};
    EXPECT_EQ(patientButtonsFrom(withId), states(1));
    EXPECT_FALSE(patientButtonsFrom({StatusList(QStringLiteral("patients"), QStringLiteral("P"), {})}));
    EXPECT_FALSE(patientListNameFrom({}));
}

TEST(StatusList, LinksFromTheBoard) {
    // Columns Who, What, Where: room column 2.
    const Layout board = layoutOf(
        {set(QStringLiteral("Who"), {},
             {statusButton(QStringLiteral("Ann")), statusButton(QStringLiteral("Bob"), QStringLiteral("states=l3;"))}),
         set(QStringLiteral("What"), {}, {statusButton(QStringLiteral("Help"))}),
         set(QStringLiteral("Where"), {},
             {statusButton(QStringLiteral(" Room 1 "), QStringLiteral("states=l0;")),
              statusButton(QStringLiteral("Room 1"), QStringLiteral("states=l9;")),
              statusButton(QStringLiteral("Room 2")),
              statusButton(QStringLiteral("Lobby"), QStringLiteral("notaroom;states=l1;")),
              statusButton(QStringLiteral("  "))})});
    // Names are trimmed, so both Room 1 buttons are one room and the first link, l0, stays. Room 2
    // is in the map with an empty link. Lobby is marked notaroom and the blank button has no name,
    // so neither gets in.
    const auto rooms = statusListByRoom(2, board);
    EXPECT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms.value(QStringLiteral("Room 1")), QStringLiteral("l0"));
    EXPECT_EQ(rooms.value(QStringLiteral("Room 2")), QString());
    // For the Who column, the last argument is the link given to a button that has none. Bob's own
    // link to l3 is kept.
    const auto staff = statusListByRoom(2, board, ButtonPurpose::who, QStringLiteral("people"));
    EXPECT_EQ(staff.value(QStringLiteral("Ann")), QStringLiteral("people"));
    EXPECT_EQ(staff.value(QStringLiteral("Bob")), QStringLiteral("l3"));
}

// A link to a list with states gives those states. A link to an empty list, or no link, gives the
// room states. The link people is special: a stored list of that name comes first, then the staff
// states, then the room states.
TEST(StatusList, StatesOfferedForANameFallBackInOrder) {
    const auto roomStates = states(5, QStringLiteral("r"));
    const auto staffStates = defaultPeopleStatesFor(std::nullopt);
    const QList<StatusList> lists{StatusList(QStringLiteral("l0"), QStringLiteral("Treatment"), states(3)),
                                  StatusList(QStringLiteral("l1"), QStringLiteral("Empty"), {})};
    const QMap<QString, QString> links{{QStringLiteral("Room 1"), QStringLiteral("l0")},
                                       {QStringLiteral("Room 2"), QStringLiteral("l1")},
                                       {QStringLiteral("Ann"), QStringLiteral("people")}};
    EXPECT_EQ(statusButtonsFor(links, roomStates, lists, staffStates, QStringLiteral("Room 1")), states(3));
    EXPECT_EQ(statusButtonsFor(links, roomStates, lists, staffStates, QStringLiteral("Room 2")), roomStates);
    EXPECT_EQ(statusButtonsFor(links, roomStates, lists, staffStates, QStringLiteral("Unknown")), roomStates);
    EXPECT_EQ(statusButtonsFor(links, roomStates, lists, staffStates, QStringLiteral("Ann")), staffStates);
    EXPECT_EQ(statusButtonsFor(links, roomStates, lists, {}, QStringLiteral("Ann")), roomStates);
    // The list is found by its name, trimmed and without regard to case, since its id is l2.
    const QList<StatusList> withPeople{StatusList(QStringLiteral("l2"), QStringLiteral(" PEOPLE "), states(2))};
    EXPECT_EQ(statusButtonsFor(links, roomStates, withPeople, staffStates, QStringLiteral("Ann")), states(2));
}

TEST(StatusList, TagLinksAndIds) {
    EXPECT_EQ(tagWithStatusListId(QString(), QStringLiteral("l1")), QStringLiteral("states=l1;"));
    EXPECT_EQ(tagWithStatusListId(QStringLiteral("states=l1;"), QString()), QString());
    // The old link is removed whatever its case and the new one goes to the end. The empty token
    // and the stray blanks disappear, and the new id loses its semicolon, so " l;2 " is stored as
    // l2.
    EXPECT_EQ(tagWithStatusListId(QStringLiteral("is=where; STATES=l0;;"), QStringLiteral(" l;2 ")),
              QStringLiteral("is=where;states=l2;"));
    EXPECT_EQ(tagWithStatusListId(QStringLiteral("is=where;states=l0;"), QString()), QStringLiteral("is=where;"));

    const LayoutItem linked(QStringLiteral("Room 1"), 3, QStringLiteral("2"), QStringLiteral("is=where;states=l0;"));
    EXPECT_EQ(statusListIdOf(linked), QStringLiteral("l0"));
    // Setting the link an item already has must leave it equal, so a save can tell that nothing
    // changed.
    EXPECT_TRUE(StatusListItem::withStatusList(linked, QStringLiteral("l0")).isSameAs(linked));
    const LayoutItem relinked = StatusListItem::withStatusList(linked, QStringLiteral("l2"));
    EXPECT_EQ(relinked.tag(), QStringLiteral("is=where;states=l2;"));
    EXPECT_EQ(relinked.sortOrder(), 3);
    EXPECT_EQ(relinked.sound(), QStringLiteral("2"));
    EXPECT_EQ(statusListIdOf(statusButton(QStringLiteral("x"))), QString());

    const QList<StatusList> two{StatusList(QStringLiteral("l1"), {}, {}), StatusList(QStringLiteral("l2"), {}, {})};
    // The new id must not be in use. l0 is free here but isn't handed out; the result is l3.
    EXPECT_EQ(newStatusListId(two), QStringLiteral("l3"));
    EXPECT_EQ(newStatusListId({StatusList(QStringLiteral("l0"), {}, {}), StatusList(QStringLiteral("l1"), {}, {})}),
              QStringLiteral("l2"));
    // The rooms' own states come first, as a list with an empty id, which is the kind
    // statusListsToSets leaves out.
    const auto all = allStatusLists(states(1), two);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].id(), QString());
    EXPECT_EQ(all[0].name(), QStringLiteral("Rooms"));
}

}  // namespace
