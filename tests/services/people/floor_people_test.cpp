/*
 * Checks the rules that tie people to rooms, with no backend: a recording lambda takes the place
 * of the broadcast, and plain maps hold the floor. Each action gets a context built from those
 * maps, and its callbacks write the changes back, so the next context shows them. The tests then
 * compare three things that can differ: the map on screen, the persistent store and the pages
 * sent. Time stands still unless a test moves it.
 */
#include "services/people/floor_people.h"

#include "models/rooms/room_state_defaults.h"
#include "platform/preferences/memory_preference_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using namespace corvane::models;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::FloorPeople;
using corvane::services::FloorPeopleContext;
using corvane::services::patientNameFrom;
using corvane::services::PresenceStore;

namespace {

// Whole seconds since the epoch. Tests place people at 10 while the clock stands at 1000, so what
// an action writes is later than what was there.
Timestamp peopleAt(qint64 seconds) { return Timestamp::fromMSecs(seconds * 1000); }

// A floor: a waiting area, two rooms and a hall, with the people and room
// states the test sets; records every broadcast and room-state change.
class FloorPeopleTest : public ::testing::Test {
protected:
    // Store and people read the clock through a lambda, so a test can change it after
    // construction. The broadcast records the presence first and then answers broadcastOk, so
    // refused pages are counted too.
    FloorPeopleTest()
        : store(prefs, [this] { return now; }),
          people(
              [this](std::optional<QString> channel, Presence p) -> QCoro::Task<bool> {
                  sent.append(p);
                  // Makes a missing channel visible in the record, where an empty string could be
                  // taken for a channel with no name.
                  channels.append(channel.value_or(QStringLiteral("<master>")));
                  const bool ok = broadcastOk;
                  co_return ok;
              },
              store, [this] { return now; }) {}

    // Copies the state of the moment, so it has to be built after the people and room states are
    // set up, and again after an action whose result the next one needs.
    FloorPeopleContext context() {
        FloorPeopleContext c;
        c.plan = FloorPlan({FloorElement(QStringLiteral("Waiting"), FloorElementKind::room, 0, 0, 10, 10,
                                         FloorDoorSide::south, 1.0, {}, true),
                            FloorElement(QStringLiteral("Room 1"), FloorElementKind::room, 10, 0, 10, 10),
                            FloorElement(QStringLiteral("Room 2"), FloorElementKind::room, 20, 0, 10, 10),
                            FloorElement(QStringLiteral("Hall"), FloorElementKind::hall, 0, 10, 30, 5)});
        c.people = map;
        c.roomStates = roomStates;
        c.stateButtonsFor = [](const QString&) { return defaultRoomStatesFor(std::nullopt); };
        c.roomStateChannelId = QStringLiteral("rs");
        c.onLocalPresence = [this](const Presence& p) { map = withPresence(map, p); };
        // Records the call and applies the state. Because both happen, a test can check the order
        // of changes and the next context still sees the rooms as they now are.
        c.setRoomState = [this](QString room, RoomStateButton b) -> QCoro::Task<void> {
            roomCalls.append(room + "=" + b.id());
            roomStates.insert(room, RoomStateEntry(now, b.id(), b.label()));
            co_return;
        };
        c.patientButtons = defaultPatientStatesFor(std::nullopt);
        return c;
    }

    // Places a person on the floor without going through FloorPeople: nothing is sent and nothing
    // is stored. What the store holds later was therefore written by the action under test.
    Presence put(const Presence& p) {
        map = withPresence(map, p);
        return p;
    }
    Presence patientIn(int n, const std::optional<QString>& room, const std::optional<QString>& state = {}) {
        return put(Presence({.kind = PresenceKind::patient,
                             .n = n,
                             .room = room,
                             .since = peopleAt(10),
                             .movedAt = peopleAt(10),
                             .state = state}));
    }
    // A dash stands for no state, so a failed comparison shows something readable.
    QString stateOf(int n) const {
        return map.value(QStringLiteral("p%1").arg(n)).state().value_or(QStringLiteral("-"));
    }

    // The order of these members matters. The store is built on the preferences and the people on
    // the store, and C++ initialises members as declared, whatever the constructor's list says.
    MemoryPreferenceStore prefs;
    Timestamp now = peopleAt(1000);
    bool broadcastOk = true;
    QList<Presence> sent;
    QStringList channels;
    QStringList roomCalls;
    PresenceMap map;
    QMap<QString, RoomStateEntry> roomStates;
    PresenceStore store;
    FloorPeople people;
};

TEST_F(FloorPeopleTest, AddingPatientsFollowsTheWaitingArea) {
    struct Case {
        const char* waitingState;  // none: no entry
        std::optional<QString> room;
        QString state;
        QStringList calls;
    };
    // A waiting area with no entry or ready takes the patient as seated and becomes waiting. One
    // that is already waiting takes the patient without a repeated change. A blocked one takes
    // nobody, so the patient has arrived but has no room.
    const Case cases[] = {
        {nullptr, QStringLiteral("Waiting"), "seated", {"Waiting=waiting"}},
        {"ready", QStringLiteral("Waiting"), "seated", {"Waiting=waiting"}},
        {"waiting", QStringLiteral("Waiting"), "seated", {}},
        {"blocked", std::nullopt, "arrived", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waitingState ? c.waitingState : "none");
        // The fixture lives through all the cases, so each must clear what the last one left. The
        // channels are not cleared, which is why only the last one is checked.
        map.clear();
        roomStates.clear();
        roomCalls.clear();
        sent.clear();
        // Somebody with number 4 is already here, so the new patient must get 5.
        patientIn(4, std::nullopt);
        if (c.waitingState) roomStates.insert("Waiting", RoomStateEntry(peopleAt(1), c.waitingState, {}));
        FloorPeopleContext ctx = context();
        const FloorPeople::Added added = corvane::testing::awaitTask(people.addPatient(ctx, std::nullopt));
        EXPECT_TRUE(added.ok);
        ASSERT_TRUE(added.patient);
        // From the second case on the store still holds p5 from the case before, so this also
        // shows that the number follows the people in the context and not the store.
        EXPECT_EQ(added.patient->n(), 5);
        EXPECT_EQ(added.patient->room(), c.room);
        EXPECT_EQ(added.patient->state(), c.state);
        EXPECT_EQ(added.patient->marks().size(), 1);  // the state it came in with
        EXPECT_EQ(roomCalls, c.calls);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(channels.last(), QStringLiteral("rs"));
        EXPECT_TRUE(store.all().contains("p5"));
        EXPECT_TRUE(map.contains("p5"));
    }
}

TEST_F(FloorPeopleTest, LeavingARoomTurnsItAndArrivalComesBeforeDeparture) {
    struct Case {
        std::optional<QString> roomBack;
        bool checkout;
        QStringList calls;
    };
    // A move reports the room entered before the room left. A checkout has only a room left, which
    // goes to turning unless the caller names another state. Naming inUse, the state Room 1
    // already has, causes no call.
    const Case cases[] = {
        {std::nullopt, false, {"Room 2=inUse", "Room 1=turning"}},
        {std::nullopt, true, {"Room 1=turning"}},
        {QStringLiteral("ready"), true, {"Room 1=ready"}},
        {QStringLiteral("inUse"), true, {}},
    };
    for (const auto& c : cases) {
        map.clear();
        roomCalls.clear();
        roomStates.clear();
        roomStates.insert("Room 1", RoomStateEntry(peopleAt(1), "inUse", {}));
        roomStates.insert("Room 2", RoomStateEntry(peopleAt(1), "ready", {}));
        const Presence p = patientIn(1, QStringLiteral("Room 1"), QStringLiteral("withStaff"));
        FloorPeopleContext ctx = context();
        // The state for the room left is passed only on checkout. A move uses the default, so its
        // case leaves the field empty.
        const bool ok = c.checkout ? corvane::testing::awaitTask(people.checkout(ctx, p, c.roomBack))
                                   : corvane::testing::awaitTask(people.move(ctx, p, QStringLiteral("Room 2")));
        EXPECT_TRUE(ok);
        EXPECT_EQ(roomCalls, c.calls);
    }
    // Another patient still in the room keeps it in use.
    map.clear();
    roomCalls.clear();
    const Presence p = patientIn(1, QStringLiteral("Room 1"));
    // Patient 2 stays behind, so when patient 1 checks out Room 1 is not empty and may not go to
    // turning.
    patientIn(2, QStringLiteral("Room 1"));
    roomStates.insert("Room 1", RoomStateEntry(peopleAt(1), "inUse", {}));
    FloorPeopleContext ctx = context();
    EXPECT_TRUE(corvane::testing::awaitTask(people.checkout(ctx, p)));
    EXPECT_TRUE(roomCalls.isEmpty());
    EXPECT_TRUE(map.value("p1").gone());
}

TEST_F(FloorPeopleTest, StaffEnteringARoomIsWithThePatientsThere) {
    // The five patients cover the rule: arrived, seated and no state at all change to withStaff,
    // leaving does not, and someone in another room is not touched.
    patientIn(1, QStringLiteral("Room 1"), QStringLiteral("arrived"));
    patientIn(2, QStringLiteral("Room 1"), QStringLiteral("seated"));
    patientIn(3, QStringLiteral("Room 1"));
    patientIn(4, QStringLiteral("Room 1"), QStringLiteral("leaving"));
    patientIn(5, QStringLiteral("Room 2"), QStringLiteral("arrived"));
    const Presence ann = put(Presence(
        {.kind = PresenceKind::staff, .name = QStringLiteral("Ann"), .since = peopleAt(10), .movedAt = peopleAt(10)}));
    FloorPeopleContext ctx = context();
    EXPECT_TRUE(corvane::testing::awaitTask(people.move(ctx, ann, QStringLiteral("Room 1"))));
    EXPECT_EQ(stateOf(1), QStringLiteral("withStaff"));
    EXPECT_EQ(stateOf(2), QStringLiteral("withStaff"));
    EXPECT_EQ(stateOf(3), QStringLiteral("withStaff"));
    EXPECT_EQ(stateOf(4), QStringLiteral("leaving"));
    EXPECT_EQ(stateOf(5), QStringLiteral("arrived"));
    // One page for Ann and one for each of the three patients who changed. A page for patient 4 or
    // 5 would show up here as a larger count.
    EXPECT_EQ(sent.size(), 4);  // Ann, then patients 1 to 3 by number
    EXPECT_EQ(sent.at(1).n(), 1);
    EXPECT_EQ(sent.at(3).n(), 3);

    // A patient moved in while Ann is there is with staff at once.
    const Presence six = patientIn(6, std::nullopt, QStringLiteral("arrived"));
    // Built after Ann's move, since it is through the context's people that the rule can see her
    // in the room.
    FloorPeopleContext later = context();
    EXPECT_TRUE(corvane::testing::awaitTask(people.move(later, six, QStringLiteral("Room 1"))));
    EXPECT_EQ(stateOf(6), QStringLiteral("withStaff"));
}

TEST_F(FloorPeopleTest, WorkResumingAfterTheStoreWentWritesNothingMore) {
    patientIn(1, QStringLiteral("Room 1"), QStringLiteral("arrived"));
    const Presence ann = put(Presence(
        {.kind = PresenceKind::staff, .name = QStringLiteral("Ann"), .since = peopleAt(10), .movedAt = peopleAt(10)}));
    // Declared before the object whose lambdas refer to it, so it outlives them.
    bool storeThere = true;
    // The store goes while Ann's own page is on its way; the patient waiting
    // in the room must not be written into it afterwards.
    FloorPeople gone(
        [&](std::optional<QString>, Presence p) -> QCoro::Task<bool> {
            sent.append(p);
            // Falls during the broadcast, so the action finds the store gone when it resumes from
            // that await.
            storeThere = false;
            co_return true;
        },
        store, [this] { return now; });
    // Must be set before the move, which asks it whether the store may still be written.
    gone.setStoreAlive([&] { return storeThere; });
    FloorPeopleContext ctx = context();
    corvane::testing::awaitTask(gone.move(ctx, ann, QStringLiteral("Room 1")));
    // Only Ann's page went out. Without the check after the await, a second page would follow for
    // patient 1, who would change to withStaff.
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(stateOf(1), QStringLiteral("arrived"));
    // Patient 1 was put only into the map, so an entry here could only come from the move.
    EXPECT_FALSE(store.all().contains(QStringLiteral("p1")));
}

TEST_F(FloorPeopleTest, LabelsStatesMarksAndNumbers) {
    const Presence p = patientIn(3, QStringLiteral("Room 2"), QStringLiteral("arrived"));
    FloorPeopleContext ctx = context();
    EXPECT_TRUE(corvane::testing::awaitTask(people.label(ctx, p, QStringLiteral(" Blue;coat and hat "))));
    // The outer spaces and the semicolon are dropped and the rest is cut to eight: "Bluecoat and
    // hat" becomes "Bluecoat". A semicolon has to go because it separates the fields of a presence
    // tag.
    EXPECT_EQ(map.value("p3").name(), QStringLiteral("Bluecoat"));

    const auto seated = defaultPatientStatesFor(std::nullopt).at(1);
    FloorPeopleContext c2 = context();
    EXPECT_TRUE(corvane::testing::awaitTask(people.setPersonState(c2, p, seated)));
    const int marks = map.value("p3").marks().size();
    FloorPeopleContext c3 = context();
    EXPECT_TRUE(corvane::testing::awaitTask(people.setPersonState(c3, p, seated)));
    EXPECT_EQ(map.value("p3").marks().size(), marks);  // same state again: no new mark

    // Staff and the marker are not labelled, and nothing is sent for them.
    const Presence ann = put(Presence(
        {.kind = PresenceKind::staff, .name = QStringLiteral("Ann"), .since = peopleAt(10), .movedAt = peopleAt(10)}));
    const int before = sent.size();
    FloorPeopleContext c4 = context();
    // Still returns true. Having nothing to do is not a failure, and false is kept for a change
    // that did not go out.
    EXPECT_TRUE(corvane::testing::awaitTask(people.label(c4, ann, QStringLiteral("x"))));
    EXPECT_EQ(sent.size(), before);

    FloorPeopleContext c5 = context();
    EXPECT_TRUE(corvane::testing::awaitTask(people.markStaff(c5, QStringLiteral("Ann"), QStringLiteral("Lunch"))));
    // Staff are keyed by name with "s:" in front and patients by number with "p". This mark is
    // free text, while the one below takes its label from a button.
    EXPECT_EQ(map.value("s:Ann").marks().last().label(), QStringLiteral("Lunch"));
    FloorPeopleContext c5b = context();
    const RoomStateButton away({.id = QStringLiteral("away"), .label = QStringLiteral("Away"), .tone = 2});
    EXPECT_TRUE(corvane::testing::awaitTask(people.markStaffState(c5b, QStringLiteral("Ann"), away)));
    EXPECT_EQ(map.value("s:Ann").marks().last().label(), QStringLiteral("Away"));

    // Moves the clock on, so the reset is later than everything written so far in this test.
    now = peopleAt(2000);
    FloorPeopleContext c6 = context();
    EXPECT_TRUE(corvane::testing::awaitTask(people.resetNumbers(c6)));
    EXPECT_FALSE(map.contains("p3"));
    FloorPeopleContext c7 = context();
    // A room named by the caller is used directly, without asking the waiting area. Numbering
    // starts again at 1 because the reset took patient 3 off the floor.
    const FloorPeople::Added added = corvane::testing::awaitTask(people.addPatient(c7, QStringLiteral("Room 1")));
    ASSERT_TRUE(added.patient);
    EXPECT_EQ(added.patient->n(), 1);
    EXPECT_EQ(roomCalls.last(), QStringLiteral("Room 1=inUse"));

    // The next number goes to the waiting area.
    FloorPeopleContext c8 = context();
    // Number 1 is in Room 1, so this is 2. The waiting area has no state yet, which counts as
    // free.
    EXPECT_TRUE(corvane::testing::awaitTask(people.nextNumber(c8)));
    EXPECT_EQ(map.value("p2").room(), QStringLiteral("Waiting"));
    EXPECT_EQ(sent.last().key(), QStringLiteral("p2"));

    // A presence sent as it is: stored, applied and broadcast.
    const Presence named = Presence({.kind = PresenceKind::patient,
                                     .n = 2,
                                     .name = QStringLiteral("Red"),
                                     .room = QStringLiteral("Waiting"),
                                     .since = peopleAt(10),
                                     .movedAt = now,
                                     .state = QStringLiteral("seated")});
    FloorPeopleContext c9 = context();
    // The last argument is the person as known before the change. Here it has the same key and
    // room, so only the name differs.
    EXPECT_TRUE(corvane::testing::awaitTask(people.send(c9, named, map.value("p2"))));
    EXPECT_EQ(map.value("p2").name(), QStringLiteral("Red"));
    EXPECT_EQ(store.all().value("p2").name(), QStringLiteral("Red"));
    EXPECT_EQ(sent.last().name(), QStringLiteral("Red"));
}

TEST_F(FloorPeopleTest, ARefusedBroadcastStillKeepsTheChangeHere) {
    broadcastOk = false;
    const Presence p = patientIn(1, std::nullopt);
    FloorPeopleContext ctx = context();
    // With no room-state channel the broadcast gets no channel at all, which the recording lambda
    // notes as "<master>".
    ctx.roomStateChannelId.reset();
    EXPECT_FALSE(corvane::testing::awaitTask(people.move(ctx, p, QStringLiteral("Room 2"))));
    // The change is kept in both the map and the store. The false result tells the caller only
    // that other computers did not get it.
    EXPECT_EQ(map.value("p1").room(), QStringLiteral("Room 2"));
    EXPECT_EQ(store.all().value("p1").room(), QStringLiteral("Room 2"));
    EXPECT_EQ(channels.last(), QStringLiteral("<master>"));
}

TEST(PatientNameTest, CutsAtACharacterBoundary) {
    // The limit is eight UTF-16 units, and the emoji takes two. After seven letters it would fill
    // units 8 and 9, so the cut would split it and it is dropped whole. After six letters it fills
    // 7 and 8 and is kept. "Blue coat" has nine units and loses its last letter.
    const struct {
        QString text;
        QString name;
    } cases[] = {
        {QStringLiteral("Blue coat"), QStringLiteral("Blue coa")},
        {QStringLiteral(" a;b "), QStringLiteral("ab")},
        {QStringLiteral("abcdefg\U0001F600x"), QStringLiteral("abcdefg")},
        {QStringLiteral("abcdef\U0001F600x"), QStringLiteral("abcdef\U0001F600")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(patientNameFrom(c.text), c.name) << c.text.toStdString();
}

}  // namespace
