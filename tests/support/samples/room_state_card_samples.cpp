/*
 * Builds the inputs of a room state card for a set of named situations. Times are counted back
 * from the fixed sampleNow(), which is also the clock the card is given, so a sample has the same
 * time left or overdue whenever it runs. roomStateCardSample() first fills in what the samples
 * share (room, buttons, patient states, clock), then picks by name the entry, people and flags
 * that differ. The entries use ids and labels from sampleStates(), and the patients use state ids
 * from samplePatientStates(), so a change to those lists has to be carried over here.
 */
#include "support/samples/room_state_card_samples.h"

#include "models/signals/signal_notification.h"

namespace corvane::testing {

using models::Presence;
using models::PresenceKind;
using models::PresenceMark;
using models::RoomStateButton;
using models::RoomStateEntry;
using models::Timestamp;
using namespace std::chrono_literals;

Timestamp sampleNow() { return Timestamp::fromMSecs(1772445600000); }

QList<RoomStateButton> sampleStates() {
    return {
        RoomStateButton({.id = QStringLiteral("ready"), .label = QStringLiteral("Ready"), .tone = 0}),
        RoomStateButton({.id = QStringLiteral("inUse"), .label = QStringLiteral("In use"), .tone = 2}),
        RoomStateButton(
            {.id = QStringLiteral("turning"), .label = QStringLiteral("Turning over"), .tone = 1, .countdown = 15min})};
}

QList<RoomStateButton> samplePatientStates() {
    return {RoomStateButton(
                {.id = QStringLiteral("waiting"), .label = QStringLiteral("Waiting"), .tone = 1, .countdown = 20min}),
            RoomStateButton(
                {.id = QStringLiteral("seated"), .label = QStringLiteral("Seated"), .tone = 2, .countdown = 10min}),
            RoomStateButton({.id = QStringLiteral("withStaff"), .label = QStringLiteral("With staff"), .tone = 0})};
}

// The patient came and last moved two hours before sampleNow(), and the one mark carries the
// current state. Keep markedMinutesAgo between 0 and 120, or the mark falls after the pinned
// moment or before the arrival.
Presence samplePatient(int n, const QString& name, const QString& state, int markedMinutesAgo, const QString& room) {
    const Timestamp marked = sampleNow().addSecs(-60LL * markedMinutesAgo);
    return Presence({.kind = PresenceKind::patient,
                     .n = n,
                     .name = name,
                     .room = room,
                     .since = sampleNow().addSecs(-7200),
                     .movedAt = sampleNow().addSecs(-7200),
                     .state = state,
                     .marks = {PresenceMark(state, marked)}});
}

// These names are matched as plain text in roomStateCardSample(), so a name added or changed here
// needs the same change there.
QStringList roomStateCardSampleNames() {
    return {QStringLiteral("card-not-set"),      QStringLiteral("card-timer-running"),
            QStringLiteral("card-countdown"),    QStringLiteral("card-over"),
            QStringLiteral("card-over-long"),    QStringLiteral("card-patient-timer"),
            QStringLiteral("card-fill-running"), QStringLiteral("card-fill-over"),
            QStringLiteral("card-last-signal"),  QStringLiteral("card-no-last-signal"),
            QStringLiteral("card-preview-over")};
}

widgets::RoomStateCardInputs roomStateCardSample(const QString& name) {
    widgets::RoomStateCardInputs in;
    in.room = QStringLiteral("Room 1");
    in.stateButtons = sampleStates();
    in.patientStates = samplePatientStates();
    in.clock = [] { return sampleNow(); };
    const auto minutesAgo = [](int m) { return sampleNow().addSecs(-60LL * m); };
    if (name == QLatin1String("card-not-set")) return in;
    if (name == QLatin1String("card-timer-running") || name == QLatin1String("card-fill-running")) {
        // Its own 10-minute timer, set 4 minutes ago: 6:00 left, 60 %.
        in.entry = RoomStateEntry(minutesAgo(4), QStringLiteral("inUse"), QStringLiteral("In use"), 10min);
        // "withStaff" has no countdown in samplePatientStates(), so this patient brings no timer
        // to compete with the room's own.
        in.people = {samplePatient(7, QString(), QStringLiteral("withStaff"), 4)};
        in.timerFill = name == QLatin1String("card-fill-running");
        return in;
    }
    if (name == QLatin1String("card-countdown")) {
        // The entry has no timer of its own; the "turning" button allows 15 minutes, so 5 minutes
        // in leaves 10:00.
        in.entry = RoomStateEntry(minutesAgo(5), QStringLiteral("turning"), QStringLiteral("Turning over"));
        return in;
    }
    if (name == QLatin1String("card-over") || name == QLatin1String("card-fill-over") ||
        name == QLatin1String("card-preview-over")) {
        // The 15 minutes of "turning" plus 252 seconds: the state was set 19:12 ago and is 4:12
        // over. The three names share this entry and these people and differ only in the two flags
        // below.
        in.entry = RoomStateEntry(sampleNow().addSecs(-(15 * 60 + 252)), QStringLiteral("turning"),
                                  QStringLiteral("Turning over"));
        in.people = {samplePatient(3, QStringLiteral("Blue coat"), QStringLiteral("withStaff"), 2),
                     samplePatient(4, QString(), QStringLiteral("withStaff"), 1)};
        in.timerFill = name == QLatin1String("card-fill-over");
        in.preview = name == QLatin1String("card-preview-over");
        return in;
    }
    if (name == QLatin1String("card-over-long")) {
        // 90 minutes over.
        in.entry = RoomStateEntry(minutesAgo(105), QStringLiteral("turning"), QStringLiteral("Turning over"));
        return in;
    }
    if (name == QLatin1String("card-patient-timer")) {
        // "inUse" has no countdown and the entry sets none, so the only running timers are the
        // patients'. Waiting allows 20 minutes and was marked 5 ago, which leaves 15:00; seated
        // allows 10 and was marked 3 ago, which leaves 7:00. The patient listed second is thus the
        // one due first.
        in.entry = RoomStateEntry(minutesAgo(30), QStringLiteral("inUse"), QStringLiteral("In use"));
        in.people = {samplePatient(1, QString(), QStringLiteral("waiting"), 5),
                     samplePatient(2, QStringLiteral("Red scarf"), QStringLiteral("seated"), 3)};
        return in;
    }
    if (name == QLatin1String("card-last-signal") || name == QLatin1String("card-no-last-signal")) {
        in.entry = RoomStateEntry(minutesAgo(2), QStringLiteral("ready"), QStringLiteral("Ready"));
        // Both names ask for the last signal, but only "card-last-signal" supplies one; the other
        // covers the case where there is none to show.
        in.showLastSignal = true;
        if (name == QLatin1String("card-last-signal")) {
            models::SignalFields f;
            f.signalId = QStringLiteral("s1");
            f.created = minutesAgo(12);
            // The plain message and the composed items differ in wording, so the text on a card
            // tells which of the two it was taken from.
            f.message = QStringLiteral("Room 1 Hygienist");
            f.composedMessage = {models::notifications::LayoutItem(0, QStringLiteral("Room 1"), {}, {}),
                                 models::notifications::LayoutItem(1, QStringLiteral("Hygienist needed"), {}, {})};
            in.lastSignal = models::NotifySignalBroadcasted(f, QStringLiteral("s1"));
        }
        return in;
    }
    // A name that matched no branch ends here with the same inputs as "card-not-set", so a
    // misspelt name gives a card without a state rather than an error.
    return in;
}

}  // namespace corvane::testing
