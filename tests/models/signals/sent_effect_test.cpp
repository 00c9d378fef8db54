/*
 * Pins what a sent page does to the floor: nothing, adding a patient to the waiting room, placing
 * one who was taken earlier, asking which one is meant, or noting that the patient is already
 * there. A patient reference records number, visit start, name, room and time; it counts while it
 * is recent and the presence it points to is still the same visit. World gathers the inputs,
 * take() fills the people and the remembered references together, and decide() runs the decision
 * on them. Results are compared through their text form.
 */
#include "models/signals/sent_effect.h"

#include <gtest/gtest.h>

using namespace corvane::models;
using namespace std::chrono_literals;

namespace {

// A fixed clock keeps every age exact, so the window limits do not depend on when the tests run.
const Timestamp kNow = Timestamp::fromMSecs(1'700'000'000'000);

// Fractions work because the product is formed before the cast: 0.5 gives -30,000,000
// microseconds.
Timestamp minutesAgo(double m) { return kNow.addMicros(static_cast<qint64>(-m * 60e6)); }

// The start of the visit is part of its identity. With the default, separate calls for one number
// describe the same visit; passing another time makes it a new visit.
Presence visitPatient(int n, std::optional<QString> room, bool gone, Timestamp since = minutesAgo(60),
                      const QString& name = {}) {
    return Presence({.kind = PresenceKind::patient,
                     .n = n,
                     .name = name,
                     .room = std::move(room),
                     .since = since,
                     .movedAt = minutesAgo(30),
                     .gone = gone});
}

// The trailing true marks the one room for which AddToWaiting is expected.
FloorPlan plan() {
    return FloorPlan(
        {FloorElement("Waiting Room", FloorElementKind::room, 0, 0, 288, 192, FloorDoorSide::south, 0.5, {}, true),
         FloorElement("Exam 2", FloorElementKind::room, 300, 0, 288, 192),
         FloorElement("Exam 3", FloorElementKind::room, 600, 0, 288, 192),
         FloorElement("Hallway", FloorElementKind::hall, 0, 200, 900, 72)});
}

// Wider than the plan on purpose: "Hallway" is on the plan but is not a room, and "Lobby" is not
// on the plan, so a recognized name can still lead to no effect.
const QStringList kRooms{"Waiting Room", "Exam 2", "Exam 3", "Hallway", "Lobby"};

struct World {
    QList<PatientRef> placed;
    PresenceMap people;
    QMap<QString, RoomStateEntry> states;
    QList<PatientRef> taken;
    bool on = true;
    FloorPlan floor = plan();

    SentEffect decide(const QStringList& values, const QString& message = {}) const {
        return decideSentSignal(values, on, message, kNow, {}, placed, floor, people, kRooms, states, taken);
    }
    // Both collections must be filled: a remembered reference whose presence is absent, or not
    // gone, is not live. Adding to the people map replaces an earlier presence with the same key.
    void take(const Presence& p, double minutes) {
        people.insert(p.key(), p);
        taken = rememberPatient(taken, PatientRef::of(p, minutesAgo(minutes)), kNow);
    }
};

QString text(const SentEffect& e) { return sentEffectText(e); }

}  // namespace

TEST(SentEffectTest, PatientRefBasics) {
    const PatientRef ref = PatientRef::of(visitPatient(4, std::nullopt, true), kNow, QStringLiteral("Exam 2"));
    EXPECT_EQ(ref.key(), "p4");
    EXPECT_EQ(ref.toString(), "PatientRef(#4 Exam 2)");
    // An empty room passed to copyWith clears the room instead of keeping the old one.
    EXPECT_EQ(ref.copyWith(kNow, std::nullopt).toString(), "PatientRef(#4)");
    EXPECT_EQ(text(NoEffect{}), "NoEffect");
    EXPECT_EQ(text(AddToWaiting{"W"}), "AddToWaiting(W)");
    EXPECT_EQ(text(ChooseTaken{{ref, ref.copyWith(kNow, {})}, "R"}), "ChooseTaken(#4, #4, R)");
    EXPECT_EQ(text(AlreadyThere{ref, "R"}), "AlreadyThere(#4, R)");
}

TEST(SentEffectTest, SameVisitComparesWholeMilliseconds) {
    const Timestamp since = Timestamp::fromMicros(1'000'000'500);
    // 1,000,000,500 and 1,000,000,999 microseconds share millisecond 1,000,000, so they are one
    // visit. The next check uses 1,000,001,000, which falls in millisecond 1,000,001.
    const PatientRef ref(4, Timestamp::fromMicros(1'000'000'999), "", std::nullopt, kNow);
    EXPECT_TRUE(sameVisit(visitPatient(4, std::nullopt, true, since), ref));
    EXPECT_FALSE(sameVisit(visitPatient(4, std::nullopt, true, Timestamp::fromMicros(1'000'001'000)), ref));
    EXPECT_FALSE(sameVisit(visitPatient(5, std::nullopt, true, since), ref));
    EXPECT_FALSE(sameVisit(std::nullopt, ref));
    // Same number and same start as the reference, so it is the kind alone that makes this differ.
    const Presence staff({.kind = PresenceKind::staff, .n = 4, .name = "Ann", .since = since, .movedAt = since});
    EXPECT_FALSE(sameVisit(staff, ref));
    // Negative times cut towards the past as well.
    const PatientRef early(1, Timestamp::fromMicros(-1), "", std::nullopt, kNow);
    EXPECT_TRUE(sameVisit(visitPatient(1, std::nullopt, true, Timestamp::fromMicros(-999)), early));
}

TEST(SentEffectTest, RememberPatientKeepsNewestThree) {
    QList<PatientRef> refs;
    // The ages run 9, 8, 7 and 6 minutes. The fourth reference pushes out the first, and the
    // newest stands last.
    for (int n = 1; n <= 4; ++n) refs = rememberPatient(refs, PatientRef(n, kNow, "", {}, minutesAgo(10 - n)), kNow);
    ASSERT_EQ(refs.size(), 3);
    EXPECT_EQ(refs[0].n(), 2);
    EXPECT_EQ(refs[2].n(), 4);
    // A new reference replaces the older one of the same number.
    refs = rememberPatient(refs, PatientRef(3, kNow, "", {}, minutesAgo(0)), kNow);
    EXPECT_EQ(refs.size(), 3);
    EXPECT_EQ(refs.last().n(), 3);
    // Older than the window drops out.
    refs = rememberPatient({PatientRef(1, kNow, "", {}, minutesAgo(21))}, PatientRef(2, kNow, "", {}, kNow), kNow);
    EXPECT_EQ(refs.size(), 1);
    // Six minutes would fit the default window, which keeps a ten-minute-old patient in later
    // tests; the explicit five minutes is what drops it.
    refs = rememberPatient({PatientRef(1, kNow, "", {}, minutesAgo(6))}, PatientRef(2, kNow, "", {}, kNow), kNow, 5min);
    EXPECT_EQ(refs.size(), 1);
}

TEST(SentEffectTest, LiveTakenAndStillWaiting) {
    PresenceMap people;
    const Presence gone4 = visitPatient(4, std::nullopt, true);
    const Presence here5 = visitPatient(5, QStringLiteral("Waiting Room"), false);
    people.insert(gone4.key(), gone4);
    people.insert(here5.key(), here5);
    // One live reference and two that fail for different reasons: patient 5 is not gone, and the
    // last entry is 21 minutes old.
    const QList<PatientRef> taken{PatientRef::of(gone4, minutesAgo(5)), PatientRef::of(here5, minutesAgo(6)),
                                  PatientRef::of(gone4, minutesAgo(21))};
    const QList<PatientRef> live = liveTaken(taken, people, kNow);
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live[0].n(), 4);
    // A reused number (a new visit) is not live.
    PresenceMap reused = people;
    // This visit began 2 minutes ago, the remembered one 60, so the key matches but the visit does
    // not.
    reused.insert("p4", visitPatient(4, std::nullopt, true, minutesAgo(2)));
    EXPECT_TRUE(liveTaken(taken, reused, kNow).isEmpty());

    const QList<PatientRef> added{PatientRef::of(here5, minutesAgo(1), QStringLiteral("Waiting Room")),
                                  PatientRef::of(here5, minutesAgo(6), QStringLiteral("Waiting Room")),
                                  PatientRef::of(gone4, minutesAgo(1), QStringLiteral("Waiting Room"))};
    // The first entry supplies the hint. The second is too old by itself, as checked below, and
    // the third belongs to a patient who is gone.
    EXPECT_EQ(stillWaitingHint(added, people, "Waiting Room", kNow)->at(), minutesAgo(1));
    EXPECT_FALSE(stillWaitingHint(added, people, "Exam 2", kNow));
    // Six minutes is too old for this hint, although a taken patient still counts at ten.
    EXPECT_FALSE(stillWaitingHint({added[1]}, people, "Waiting Room", kNow));
}

TEST(SentEffectTest, EarlyStepsGiveNoEffectOrAddToWaiting) {
    World w;
    EXPECT_EQ(text(w.decide({"Ready", "Waiting Room"})), "AddToWaiting(Waiting Room)");
    // The same words typed instead of chosen do not add anyone to the waiting room. Typed text can
    // still place a taken patient, as the next test shows.
    EXPECT_EQ(text(w.decide({}, "Ready Waiting Room")), "NoEffect");  // typed
    // A blocked state on the target room stops the effect, and clearing the states below removes
    // the cause before the next cases.
    w.states.insert("Waiting Room", RoomStateEntry(kNow, "blocked", "Out of service"));
    EXPECT_EQ(text(w.decide({"Ready", "Waiting Room"})), "NoEffect");
    w.states.clear();
    EXPECT_EQ(text(w.decide({"Hello", "Waiting Room"})), "NoEffect");      // no pickup
    EXPECT_EQ(text(w.decide({"Ready", "Exam 2", "Exam 3"})), "NoEffect");  // two rooms
    EXPECT_EQ(text(w.decide({"Ready"})), "NoEffect");                      // none
    EXPECT_EQ(text(w.decide({"Ready", "Hallway"})), "NoEffect");           // not a room
    EXPECT_EQ(text(w.decide({"Ready", "Lobby"})), "NoEffect");             // not on the plan
    World off;
    off.on = false;
    EXPECT_EQ(text(off.decide({"Ready", "Waiting Room"})), "NoEffect");
    World noWaiting;
    noWaiting.floor = FloorPlan({FloorElement("Exam 2", FloorElementKind::room, 0, 0, 288, 192)});
    EXPECT_EQ(text(noWaiting.decide({"Ready", "Waiting Room"})), "NoEffect");
}

TEST(SentEffectTest, TakenPatientsArePlaced) {
    World w;
    w.take(visitPatient(4, std::nullopt, true), 10);
    EXPECT_EQ(text(w.decide({"Ready", "Exam 2"})), "PlaceTaken(#4, Exam 2)");
    World late;
    late.take(visitPatient(4, std::nullopt, true), 21);
    EXPECT_EQ(text(late.decide({"Ready", "Exam 2"})), "NoEffect");

    World two;
    two.take(visitPatient(4, std::nullopt, true), 10);
    // The name and the different visit start set this patient apart, so the page can point at 5
    // either by number or by name.
    two.take(visitPatient(5, std::nullopt, true, minutesAgo(50), "Green"), 5);
    EXPECT_EQ(text(two.decide({}, "ready #5 Exam 2")), "PlaceTaken(#5, Exam 2)");
    // A number that fits no taken patient ends in no effect; it does not fall back to offering the
    // other two.
    EXPECT_EQ(text(two.decide({}, "ready #7 Exam 2")), "NoEffect");
    EXPECT_EQ(text(two.decide({"Ready", "Exam 2"})), "ChooseTaken(#4, #5, Exam 2)");
    // The name matches whatever its case and settles the choice that the same page without it
    // leaves open.
    EXPECT_EQ(text(two.decide({}, "green is ready for Exam 2")), "PlaceTaken(#5, Exam 2)");
    EXPECT_EQ(text(two.decide({}, "patient ready Exam 2")), "ChooseTaken(#4, #5, Exam 2)");
}

TEST(SentEffectTest, RepeatedPageAfterPlacing) {
    World w;
    const Presence four = visitPatient(4, std::nullopt, true);
    w.take(four, 10);
    // Patient 4 was placed in Exam 2 a minute ago and is still there.
    const Presence placed4 = four.copyWith({.room = QStringLiteral("Exam 2"), .gone = false});
    w.people.insert(placed4.key(), placed4);
    w.placed = {PatientRef::of(four, minutesAgo(1), QStringLiteral("Exam 2"))};
    EXPECT_EQ(text(w.decide({"Ready", "Exam 2"})), "AlreadyThere(#4, Exam 2)");

    // A patient taken after that placing may be meant.
    World more = w;
    // Taken 30 seconds ago, after the placing one minute ago. One candidate still gives a choice
    // instead of a direct placing, because the page may just repeat the one for patient 4.
    more.take(visitPatient(6, std::nullopt, true), 0.5);
    EXPECT_EQ(text(more.decide({"Ready", "Exam 2"})), "ChooseTaken(#6, Exam 2)");

    // Moved out or gone meanwhile: the placed reference no longer counts.
    World moved = w;
    // In another room but not gone, so neither the placed nor the taken reference applies.
    moved.people.insert("p4", placed4.copyWith({.room = QStringLiteral("Exam 3")}));
    EXPECT_EQ(text(moved.decide({"Ready", "Exam 2"})), "NoEffect");
    World gone = w;
    // The visit is unchanged and the patient is gone again, so the reference taken 10 minutes ago
    // can be placed once more.
    gone.people.insert("p4", placed4.copyWith({.gone = true}));
    EXPECT_EQ(text(gone.decide({"Ready", "Exam 2"})), "PlaceTaken(#4, Exam 2)");  // live again
}
