/*
 * Checks the Presence value type, its JSON and short code forms, and the functions that work on
 * maps and lists of people. A Presence is changed by making a new one: copyWith, movedTo and
 * withMark return the result, so tests chain or reassign them. Moves feed the trail and marks feed
 * the state clock, which patientRemaining later counts from. In the same way withPresence and
 * prunePresence return a new map that the caller must keep. Times are offsets from kT0, often
 * placed exactly on a limit and one step beyond it.
 */
#include "models/people/presence.h"
#include "models/people/presence_map.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane::models;
using namespace std::chrono_literals;

namespace {

// Dereferences the parse result without a check, so it is only for literals known to be readable
// times.
Timestamp at(const char* iso) { return *Timestamp::parse(QString::fromUtf8(iso)); }

const Timestamp kT0 = at("2026-03-02T10:00:00Z");

// since stays at kT0 whatever moved is, so a test can vary the last move alone. No name is set,
// which makes display fall back to the number.
Presence patient(int n, std::optional<QString> room = std::nullopt, Timestamp moved = kT0, bool gone = false) {
    return Presence(
        {.kind = PresenceKind::patient, .n = n, .room = std::move(room), .since = kT0, .movedAt = moved, .gone = gone});
}

// n is left at its default, which the JSON test below shows to be 0 for staff.
Presence staff(const QString& name, std::optional<QString> room = std::nullopt, Timestamp moved = kT0,
               bool gone = false) {
    return Presence({.kind = PresenceKind::staff,
                     .name = name,
                     .room = std::move(room),
                     .since = kT0,
                     .movedAt = moved,
                     .gone = gone});
}

TEST(PresenceKind, CodesReadTrimmedInAnyCase) {
    // Codes are trimmed and compared without regard to case. An unknown or empty code gives no
    // kind rather than a default one.
    EXPECT_EQ(presenceKindFromCode(QStringLiteral(" Staff ")), PresenceKind::staff);
    EXPECT_EQ(presenceKindFromCode(QStringLiteral("RESET")), PresenceKind::reset);
    EXPECT_EQ(presenceKindFromCode(QStringLiteral("patient")), PresenceKind::patient);
    EXPECT_FALSE(presenceKindFromCode(QStringLiteral("visitor")));
    EXPECT_FALSE(presenceKindFromCode(QString()));
}

TEST(Presence, KeysDisplayAndLabels) {
    EXPECT_EQ(patient(12).key(), QStringLiteral("p12"));
    // Staff keys are "s:" plus the name and patient keys "p" plus the number, so the prefix keeps
    // the two sets apart. Renaming a staff member therefore changes the key, while renaming a
    // patient does not.
    EXPECT_EQ(staff(QStringLiteral("Reception")).key(), QStringLiteral("s:Reception"));
    EXPECT_EQ(Presence::reset(kT0).key(), QStringLiteral("reset"));
    // A staff member named like a patient key still never shares one.
    EXPECT_NE(staff(QStringLiteral("p12")).key(), patient(12).key());

    EXPECT_EQ(patient(7).display(), QStringLiteral("#7"));
    // The second argument is used only for a patient without a name, giving "Guest #7". With a
    // name the number moves into brackets, and staff show their name alone.
    EXPECT_EQ(personLabel(patient(7), QStringLiteral("Guest")), QStringLiteral("Guest #7"));
    const Presence named = patient(7).copyWith({.name = QStringLiteral("Blue coat")});
    EXPECT_EQ(named.display(), QStringLiteral("Blue coat"));
    EXPECT_EQ(personLabel(named, QStringLiteral("Guest")), QStringLiteral("Blue coat (#7)"));
    EXPECT_EQ(personLabel(staff(QStringLiteral("Ann")), QStringLiteral("Guest")), QStringLiteral("Ann"));
    // The text is the key, then the room or a dash, then gone only when it is set.
    EXPECT_EQ(patient(3, QStringLiteral("Room 1"), kT0, true).toString(), QStringLiteral("Presence(p3 Room 1 gone)"));
    EXPECT_EQ(patient(3).toString(), QStringLiteral("Presence(p3 -)"));
}

TEST(Presence, ResetMarkerShape) {
    const Presence r = Presence::reset(kT0);
    EXPECT_EQ(r.kind(), PresenceKind::reset);
    EXPECT_EQ(r.n(), 0);
    // The marker counts as gone and has no room, and both its times are the reset time.
    EXPECT_TRUE(r.gone());
    EXPECT_EQ(r.since(), kT0);
    EXPECT_EQ(r.movedAt(), kT0);
    EXPECT_FALSE(r.room());
}

TEST(Presence, StateWordsAndStateSince) {
    Presence p = patient(1);
    // The label wins over the state code, the code is used when there is no label, and with
    // neither the words are empty.
    EXPECT_EQ(p.stateWords(), QString());
    p = p.copyWith({.state = QStringLiteral("seated")});
    EXPECT_EQ(p.stateWords(), QStringLiteral("seated"));
    p = p.copyWith({.stateLabel = QStringLiteral("Waiting")});
    EXPECT_EQ(p.stateWords(), QStringLiteral("Waiting"));
    EXPECT_EQ(p.stateSince(), kT0);
    p = p.withMark(QStringLiteral("Vitals"), kT0.addSecs(90));
    // A mark restarts the state clock: the time goes from kT0 to the mark's own time, 90 seconds
    // later.
    EXPECT_EQ(p.stateSince(), kT0.addSecs(90));
}

TEST(Presence, CopyWithKeepsIdentityFieldsAndClearRoomWins) {
    const Presence p = patient(4, QStringLiteral("Room 1"));
    EXPECT_TRUE(p.copyWith({}).isSameAs(p));
    // With both given, clearRoom beats the new room. It exists because an absent room in copyWith
    // means keep the old one.
    const Presence cleared = p.copyWith({.room = QStringLiteral("Room 2"), .clearRoom = true});
    EXPECT_FALSE(cleared.room());
    EXPECT_EQ(cleared.n(), 4);
    EXPECT_EQ(cleared.since(), kT0);
    EXPECT_EQ(p.room(), QStringLiteral("Room 1"));  // the original stays as it was
}

TEST(Presence, MarksKeepTheNewestTwelveAndBlankAddsNothing) {
    Presence p = patient(1);
    // A label of spaces only gives back the same presence, so it cannot push an older mark out of
    // the list.
    EXPECT_TRUE(p.withMark(QStringLiteral("   "), kT0).isSameAs(p));
    // Thirteen marks, m0 to m12, go into a list capped at twelve, so m0 falls off the front and m1
    // becomes the first.
    for (int i = 0; i < 13; ++i) p = p.withMark(QStringLiteral("m%1").arg(i), kT0.addSecs(i));
    ASSERT_EQ(p.marks().size(), 12);
    EXPECT_EQ(p.marks().first().label(), QStringLiteral("m1"));
    EXPECT_EQ(p.marks().last().label(), QStringLiteral("m12"));
    // Trimming serves only the blank test; the label is stored with its spaces. The mark is dated
    // kT0, earlier than m12, yet it comes last, so the list follows the order of calls and not the
    // times.
    EXPECT_EQ(p.withMark(QStringLiteral(" x "), kT0).marks().last().label(), QStringLiteral(" x "));
}

TEST(Presence, MovesRecordFinishedStays) {
    const Presence waiting = patient(1);
    const Presence inRoom = waiting.movedTo(QStringLiteral("Room 1"), kT0.addSecs(60));
    // For a patient, waiting without a room counts as a stay. The stop runs from the old movedAt
    // to the time of the move, and the current place is not in the trail until it is left.
    ASSERT_EQ(inRoom.trail().size(), 1);
    EXPECT_FALSE(inRoom.trail()[0].room());
    EXPECT_EQ(inRoom.trail()[0].from(), kT0);
    EXPECT_EQ(inRoom.trail()[0].to(), kT0.addSecs(60));
    EXPECT_EQ(inRoom.movedAt(), kT0.addSecs(60));

    // Moving to the room the person is already in adds no stop but still refreshes movedAt, here
    // from 60 to 120 seconds.
    const Presence again = inRoom.movedTo(QStringLiteral("Room 1"), kT0.addSecs(120));
    EXPECT_EQ(again.trail().size(), 1);
    EXPECT_EQ(again.movedAt(), kT0.addSecs(120));

    // Staff without a room leave no stop when they are first placed, unlike a waiting patient.
    // Leaving Room 2 does record one.
    const Presence placed = staff(QStringLiteral("Ann")).movedTo(QStringLiteral("Room 2"), kT0.addSecs(5));
    EXPECT_TRUE(placed.trail().isEmpty());
    EXPECT_EQ(placed.room(), QStringLiteral("Room 2"));
    EXPECT_EQ(placed.movedTo(std::nullopt, kT0.addSecs(9)).trail().size(), 1);

    // A move clears gone even when the room is the same and the time has not advanced, so somebody
    // who left can be placed again.
    const Presence back = patient(2, QStringLiteral("Room 1"), kT0, true).movedTo(QStringLiteral("Room 1"), kT0);
    EXPECT_FALSE(back.gone());

    Presence walker = patient(9);
    // Fourteen moves finish fourteen stays: the wait and R0 to R12. The cap of twelve drops the
    // wait and R0, leaving R1 to R12, while R13 is the current room and not yet a stop.
    for (int i = 0; i < 14; ++i) walker = walker.movedTo(QStringLiteral("R%1").arg(i), kT0.addSecs(i + 1));
    ASSERT_EQ(walker.trail().size(), 12);
    EXPECT_EQ(walker.trail().last().room(), QStringLiteral("R12"));
}

TEST(Presence, EqualityAndHashCoverTrailAndMarks) {
    const Presence a = patient(1).movedTo(QStringLiteral("Room 1"), kT0.addSecs(1));
    const Presence b = patient(1).movedTo(QStringLiteral("Room 1"), kT0.addSecs(1));
    EXPECT_EQ(a, b);
    // Equal values must hash equally, or lookups in a hash container would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, b.withMark(QStringLiteral("x"), kT0));
    // Matches a in number, room and both times. Only the stop's room differs, "elsewhere" against
    // none, so the comparison has to look inside the trail.
    const Presence c = Presence({.kind = PresenceKind::patient,
                                 .n = 1,
                                 .room = QStringLiteral("Room 1"),
                                 .since = kT0,
                                 .movedAt = kT0.addSecs(1),
                                 .trail = {PresenceStop(QStringLiteral("elsewhere"), kT0, kT0.addSecs(1))}});
    EXPECT_NE(a, c);
}

TEST(Presence, TwoPresencesDifferingInAnyOneFieldAreNotEqual) {
    // No field at its default, so a comparison that leaves one out is seen.
    const PresenceData every{.kind = PresenceKind::patient,
                             .n = 4,
                             .name = QStringLiteral("Ana"),
                             .room = QStringLiteral("Room 1"),
                             .since = kT0,
                             .movedAt = kT0.addSecs(60),
                             .gone = true,
                             .state = QStringLiteral("waiting"),
                             .stateLabel = QStringLiteral("Waiting"),
                             .trail = {PresenceStop(QStringLiteral("Lobby"), kT0, kT0.addSecs(60))},
                             .marks = {PresenceMark(QStringLiteral("In"), kT0.addSecs(30))}};
    // Each entry changes one field of PresenceData. A field added to the struct needs a value in
    // the data above and an entry here, or a comparison that forgets it would go unnoticed. The
    // trail entry changes only the stop's room and the marks entry only the time, by one second,
    // so equality must reach into both.
    const std::function<void(PresenceData&)> changes[] = {
        [](PresenceData& d) { d.kind = PresenceKind::staff; },
        [](PresenceData& d) { d.n = 5; },
        [](PresenceData& d) { d.name = QStringLiteral("Bo"); },
        [](PresenceData& d) { d.room.reset(); },
        [](PresenceData& d) { d.since = kT0.addSecs(1); },
        [](PresenceData& d) { d.movedAt = kT0; },
        [](PresenceData& d) { d.gone = false; },
        [](PresenceData& d) { d.state.reset(); },
        [](PresenceData& d) { d.stateLabel.clear(); },
        [](PresenceData& d) { d.trail = {PresenceStop(std::nullopt, kT0, kT0.addSecs(60))}; },
        [](PresenceData& d) { d.marks = {PresenceMark(QStringLiteral("In"), kT0.addSecs(31))}; },
    };
    const Presence original = Presence(every);
    for (const auto& change : changes) {
        // A fresh copy for every change keeps the differences from piling up; otherwise a later
        // entry would pass because of an earlier one.
        PresenceData changed = every;
        change(changed);
        EXPECT_NE(Presence(changed), original);
    }
    // An equal copy on a payload of its own.
    EXPECT_EQ(Presence(every), original);
}

TEST(Presence, JsonRoundTripKeepsMicroseconds) {
    const Timestamp since = Timestamp::fromMicros(kT0.micros() + 123'456);
    const Presence p = Presence({.kind = PresenceKind::patient,
                                 .n = 12,
                                 .name = QStringLiteral("Blue coat"),
                                 .room = QStringLiteral("Room 2"),
                                 .since = since,
                                 .movedAt = kT0.addSecs(30),
                                 .state = QStringLiteral("withStaff"),
                                 .stateLabel = QStringLiteral("With staff")})
                           .withMark(QStringLiteral("Vitals"), kT0.addSecs(40));
    // The stay in Room 2 starts at movedAt, 30 seconds, and not at the mark made at 40 seconds:
    // marks leave movedAt alone. The mark itself survives the move.
    const Presence moved = p.movedTo(QStringLiteral("Room 3"), kT0.addSecs(50));
    const Json j = moved.toJson();
    // The text is compared exactly, so key order counts. since keeps six decimals because it has
    // microseconds, whereas whole seconds are written with three. gone is false and therefore
    // absent.
    EXPECT_EQ(j.dump(),
              R"({"kind":"patient","n":12,"name":"Blue coat","room":"Room 3","since":"2026-03-02T10:00:00.123456Z",)"
              R"("movedAt":"2026-03-02T10:00:50.000Z","state":"withStaff","stateLabel":"With staff",)"
              R"("trail":[{"room":"Room 2","from":"2026-03-02T10:00:30.000Z","to":"2026-03-02T10:00:50.000Z"}],)"
              R"("marks":[{"label":"Vitals","at":"2026-03-02T10:00:40.000Z"}]})");
    const auto back = Presence::fromJson(j);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, moved);

    const Json minimal = staff(QStringLiteral("Ann")).toJson();
    // Unset fields and empty lists are left out, but n is written even when it is 0.
    EXPECT_EQ(minimal.dump(), R"({"kind":"staff","n":0,"name":"Ann","since":"2026-03-02T10:00:00.000Z",)"
                              R"("movedAt":"2026-03-02T10:00:00.000Z"})");
    // The marker must come back with gone set, since equality covers that field.
    EXPECT_EQ(Presence::fromJson(Presence::reset(kT0).toJson()), Presence::reset(kT0));
}

TEST(Presence, FromJsonRejectsWhatItCannotUse) {
    // The parse result is dereferenced, so the texts here must be valid JSON; it is their content
    // that fromJson turns down.
    const auto read = [](const char* text) { return Presence::fromJson(*parseJson(std::string_view(text))); };
    const char* times = R"("since":"2026-03-02T10:00:00Z","movedAt":"2026-03-02T10:00:00Z")";
    // Adds two good times to the given fields, so a refusal can only come from those fields. The
    // joined string is a temporary that lives until read has returned, which is long enough for
    // the pointer from c_str.
    const auto with = [&](const char* fields) { return read(("{" + std::string(fields) + "," + times + "}").c_str()); };
    EXPECT_FALSE(with(R"("kind":"staff","name":"  ")"));
    EXPECT_FALSE(with(R"("kind":"patient","n":0)"));
    EXPECT_FALSE(with(R"("kind":"patient","n":"x")"));
    EXPECT_FALSE(with(R"("kind":"visitor","n":3)"));
    // Both times are required and must be readable. This is stricter than the page reader, which
    // can fall back to the page's time.
    EXPECT_FALSE(read(R"({"kind":"patient","n":3,"since":"2026-03-02T10:00:00Z"})"));
    EXPECT_FALSE(read(R"({"kind":"patient","n":3,"since":"nope","movedAt":"2026-03-02T10:00:00Z"})"));
    EXPECT_FALSE(read("[1,2]"));

    const auto p = with(R"("kind":"patient","n":"5","gone":"true","room":"  ","state":" seated ","trail":"x",)"
                        R"("marks":[{"label":" ","at":"2026-03-02T10:00:00Z"},{"label":"ok","at":"bad"},)"
                        R"({"label":"Vitals","at":"2026-03-02T10:00:00Z"},7])");
    // Optional parts that cannot be used are dropped without losing the person. n is accepted as
    // the text "5", a blank room means none, the state is trimmed, and a trail that is not a list
    // reads as empty. Of the four marks, the blank label, the bad time and the bare 7 are skipped,
    // leaving Vitals.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->n(), 5);
    EXPECT_FALSE(p->gone());  // only the JSON value true counts
    EXPECT_FALSE(p->room());
    EXPECT_EQ(p->state(), QStringLiteral("seated"));
    EXPECT_TRUE(p->trail().isEmpty());
    ASSERT_EQ(p->marks().size(), 1);
    EXPECT_EQ(p->marks()[0].label(), QStringLiteral("Vitals"));

    // A marker has no use for n, so junk there is ignored, while the same kind of value makes a
    // patient unreadable.
    const auto reset = with(R"("kind":"reset","n":"junk")");
    ASSERT_TRUE(reset);
    EXPECT_TRUE(reset->isReset());
}

TEST(PresenceMap, ResetDropsPatientsMovedAtOrBeforeIt) {
    PresenceMap map;
    map = withPresence(map, patient(1, std::nullopt, kT0));
    map = withPresence(map, patient(2, std::nullopt, kT0.addSecs(60)));
    map = withPresence(map, staff(QStringLiteral("Ann"), std::nullopt, kT0.addSecs(-600)));
    // A move at the reset time itself counts as before it, so p1 goes and p2, moved 60 seconds
    // later, stays. Ann's move is ten minutes older than the reset, but staff are not affected.
    const PresenceMap after = withPresence(map, Presence::reset(kT0));
    EXPECT_FALSE(after.contains(QStringLiteral("p1")));
    EXPECT_TRUE(after.contains(QStringLiteral("p2")));
    EXPECT_TRUE(after.contains(QStringLiteral("s:Ann")));
    EXPECT_EQ(presenceResetAt(after), kT0);
    EXPECT_FALSE(presenceResetAt(map));
    EXPECT_EQ(map.size(), 3);  // the input map is untouched
}

TEST(PresenceMap, PruneKeepsGoneForTwentyHoursAndTheMarkerForever) {
    // The limit is 72000 seconds and includes its end: p1 is exactly that old and stays, p2 is one
    // second older and goes. p3 is far older but not gone, so age alone does not remove anybody.
    const Timestamp now = kT0.addSecs(20 * 3600);
    PresenceMap map;
    map = withPresence(map, patient(1, std::nullopt, kT0, true));              // exactly 20 h
    map = withPresence(map, patient(2, std::nullopt, kT0.addSecs(-1), true));  // 20 h and 1 s
    map = withPresence(map, patient(3, std::nullopt, kT0.addSecs(-90000)));    // old but not gone
    // Inserted directly, so the key has to be spelled exactly as Presence::reset builds it.
    map.insert(QStringLiteral("reset"), Presence::reset(kT0.addSecs(-900000)));
    const PresenceMap pruned = prunePresence(map, now);
    EXPECT_TRUE(pruned.contains(QStringLiteral("p1")));
    EXPECT_FALSE(pruned.contains(QStringLiteral("p2")));
    EXPECT_TRUE(pruned.contains(QStringLiteral("p3")));
    EXPECT_TRUE(pruned.contains(QStringLiteral("reset")));
}

TEST(PresenceMap, NewerNeedsAStrictlyLaterTime) {
    EXPECT_TRUE(presenceIsNewer(patient(1), std::nullopt));
    // An equal time is not newer, so receiving the same presence twice changes nothing. One
    // microsecond is enough to count as later, and with nothing known yet any presence is newer.
    EXPECT_FALSE(presenceIsNewer(patient(1, std::nullopt, kT0), patient(1, std::nullopt, kT0)));
    EXPECT_TRUE(presenceIsNewer(patient(1, std::nullopt, kT0.addMicros(1)), patient(1, std::nullopt, kT0)));
    EXPECT_FALSE(presenceIsNewer(patient(1, std::nullopt, kT0.addMicros(-1)), patient(1, std::nullopt, kT0)));
}

TEST(PresenceMap, OrderingFilteringAndNumbering) {
    const QList<Presence> people{staff(QStringLiteral("bob"), QStringLiteral("Room 1")),
                                 patient(10, QStringLiteral("Room 1")),
                                 staff(QStringLiteral("Ann"), QStringLiteral("Room 1")),
                                 patient(2, QStringLiteral("Room 1")),
                                 patient(3, QStringLiteral("Room 1"), kT0, true),
                                 patient(4),
                                 patient(6, QString()),
                                 staff(QStringLiteral("Zed")),
                                 staff(QStringLiteral("Cy"), std::nullopt, kT0, true)};
    QStringList room1;
    for (const auto& p : presentIn(people, QStringLiteral("Room 1"))) room1 << p.key();
    // Patients come first, by number and not by text, which would put p10 before p2. Staff follow
    // by name, and p3 is left out because it is gone.
    EXPECT_EQ(room1, (QStringList{"p2", "p10", "s:Ann", "s:bob"}));
    QStringList waiting;
    for (const auto& p : unplaced(people)) waiting << p.key();
    // An empty room string counts as no room, so p6 is listed next to p4. Cy has no room either
    // but is gone.
    EXPECT_EQ(waiting, (QStringList{"p4", "p6", "s:Zed"}));
    QStringList known;
    for (const auto& p : knownPeople(people, {QStringLiteral("Ann"), QStringLiteral("Cy")})) known << p.key();
    // The input order is kept, without sorting. Patients pass whatever the name list says, staff
    // only when named in it, so bob and Zed drop out. Being gone does not matter here: p3 and Cy
    // stay.
    EXPECT_EQ(known, (QStringList{"p10", "s:Ann", "p2", "p3", "p4", "p6", "s:Cy"}));

    // One above the highest patient number, so 3 and 5 give 6 and the free 4 is not reused.
    // Without patients the count starts at 1.
    EXPECT_EQ(nextPatientNumber({patient(3, std::nullopt, kT0, true), patient(5)}), 6);
    EXPECT_EQ(nextPatientNumber({}), 1);
    EXPECT_EQ(nextPatientNumber({staff(QStringLiteral("Ann"))}), 1);
}

TEST(PresenceMap, PatientRemainingUsesTheStateCountdown) {
    const QList<RoomStateButton> states{
        RoomStateButton(
            {.id = QStringLiteral("seated"), .label = QStringLiteral("Waiting"), .tone = 3, .countdown = 600s}),
        RoomStateButton({.id = QStringLiteral("arrived"), .label = QStringLiteral("In"), .tone = 0})};
    const Presence seated = patient(1).copyWith({.state = QStringLiteral("seated")});
    // What is left is the countdown minus the time since stateSince: 600 - 100 = 500. It is not
    // stopped at zero, so 700 seconds give -100, which tells how far over time the patient is.
    EXPECT_EQ(patientRemaining(seated, states, kT0.addSecs(100)), 500s);
    EXPECT_EQ(patientRemaining(seated, states, kT0.addSecs(700)), -100s);
    const Presence marked = seated.withMark(QStringLiteral("x"), kT0.addSecs(300));
    // The mark at 300 seconds moves stateSince, so the full 600 seconds run again from there.
    EXPECT_EQ(patientRemaining(marked, states, kT0.addSecs(300)), 600s);
    // No value, as opposed to zero, means there is nothing to count: a state without a countdown,
    // no state, a person who is gone, or staff.
    EXPECT_FALSE(patientRemaining(patient(1).copyWith({.state = QStringLiteral("arrived")}), states, kT0));
    EXPECT_FALSE(patientRemaining(patient(1), states, kT0));
    EXPECT_FALSE(patientRemaining(seated.copyWith({.gone = true}), states, kT0));
    EXPECT_FALSE(
        patientRemaining(staff(QStringLiteral("A")).copyWith({.state = QStringLiteral("seated")}), states, kT0));
}

TEST(PresenceTexts, MonogramSeenAgoAndStale) {
    EXPECT_EQ(staffMonogram(QStringLiteral("front desk")), QStringLiteral("FD"));
    // Only the first two usable words give a letter, so zola and third are ignored, as are extra
    // spaces. Upper-casing must work beyond ASCII for é to become É.
    EXPECT_EQ(staffMonogram(QStringLiteral("  Dr.  émile   zola third ")), QStringLiteral("DÉ"));
    EXPECT_EQ(staffMonogram(QStringLiteral("Reception")), QStringLiteral("R"));
    // Words without a letter or digit are skipped and a digit may stand in for a letter. If no
    // word is usable the result is empty, so callers must cope with that.
    EXPECT_EQ(staffMonogram(QStringLiteral("-- ?? 2nd")), QStringLiteral("2"));
    EXPECT_EQ(staffMonogram(QStringLiteral("-- ??")), QString());

    const Presence p = staff(QStringLiteral("Ann"), QStringLiteral("Room 1"), kT0);
    // Units are cut, not rounded: 3599 seconds is 59m, and 2 hours 59 minutes is 2h. A time before
    // the last move, as with clocks that disagree, shows 0m instead of a negative age.
    EXPECT_EQ(seenAgo(p, kT0.addSecs(3599)), QStringLiteral("59m ago"));
    EXPECT_EQ(seenAgo(p, kT0.addSecs(3600)), QStringLiteral("1h ago"));
    EXPECT_EQ(seenAgo(p, kT0.addSecs(2 * 3600 + 59 * 60)), QStringLiteral("2h ago"));
    EXPECT_EQ(seenAgo(p, kT0.addSecs(-300)), QStringLiteral("0m ago"));

    // A place turns stale at exactly one hour. The question only applies to staff with a room, so
    // the last two checks stay false even after two hours.
    EXPECT_TRUE(staffPlaceStale(p, kT0.addSecs(3600)));
    EXPECT_FALSE(staffPlaceStale(p, kT0.addSecs(3599)));
    EXPECT_FALSE(staffPlaceStale(staff(QStringLiteral("Ann")), kT0.addSecs(7200)));
    EXPECT_FALSE(staffPlaceStale(patient(1, QStringLiteral("Room 1")), kT0.addSecs(7200)));
}

TEST(PresenceCodes, StopAndMarkCodesReadBack) {
    const PresenceStop waitingStop(std::nullopt, Timestamp::fromMSecs(10'500), Timestamp::fromMSecs(16'000));
    // Nothing before the @ means waiting. Times are whole seconds, so 10,500 ms is written as 10
    // and reads back as 10,000 ms.
    EXPECT_EQ(waitingStop.code(), QStringLiteral("@10~16"));
    const auto back = PresenceStop::parse(waitingStop.code());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->room());
    EXPECT_EQ(back->from(), Timestamp::fromMSecs(10'000));

    const PresenceStop room(QStringLiteral(" Room|1@x~; "), Timestamp::fromMSecs(16'000), Timestamp::fromMSecs(22'000));
    // The characters | @ ~ ; structure the code and the tag around it, so they are removed from
    // the room, and outer spaces are trimmed.
    EXPECT_EQ(room.code(), QStringLiteral("Room1x@16~22"));
    // A stop needs an @ followed by exactly two numbers joined by ~. A number too large for a time
    // is refused as well.
    EXPECT_FALSE(PresenceStop::parse(QStringLiteral("R@1~2~3")));
    EXPECT_FALSE(PresenceStop::parse(QStringLiteral("R@1")));
    EXPECT_FALSE(PresenceStop::parse(QStringLiteral("R1~2")));
    EXPECT_FALSE(PresenceStop::parse(QStringLiteral("R@1~x")));
    EXPECT_FALSE(PresenceStop::parse(QStringLiteral("R@1~99999999999999999")));
    // The split is at the last @, so an earlier one stays part of the room even though the writer
    // would have removed it.
    EXPECT_EQ(PresenceStop::parse(QStringLiteral("a@b@1~2"))->room(), QStringLiteral("a@b"));

    EXPECT_EQ(PresenceMark(QStringLiteral("Vitals"), Timestamp::fromMSecs(5'999)).code(), QStringLiteral("Vitals@5"));
    // A mark must have some text before the @, unlike a stop, where an empty room has a meaning.
    // Spaces are enough to pass, and the label is then trimmed to nothing, as the blank case below
    // shows.
    EXPECT_FALSE(PresenceMark::parse(QStringLiteral("@5")));
    EXPECT_FALSE(PresenceMark::parse(QStringLiteral("x@")));
    EXPECT_FALSE(PresenceMark::parse(QStringLiteral("x")));
    const auto blank = PresenceMark::parse(QStringLiteral("  @5"));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->label(), QString());
    EXPECT_EQ(blank->at(), Timestamp::fromMSecs(5'000));
}

}  // namespace
