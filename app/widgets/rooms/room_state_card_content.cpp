/*
 * Turns a card's inputs and one moment in time into the texts and numbers to show. State, patient
 * count and last signal are filled in first, then the timer's part, which may replace the age
 * line. All ages and the countdown use the same `now`, so they agree with each other.
 */
#include "widgets/rooms/room_state_card_content.h"

#include "models/people/presence_map.h"
#include "models/rooms/room_state_defaults.h"
#include "models/signals/signal_rules.h"

namespace corvane::widgets {

using models::Timestamp;

RoomStateCardContent roomStateCardContent(const RoomStateCardInputs& in, Timestamp now,
                                          std::optional<models::ThemePack> pack) {
    RoomStateCardContent c;
    c.name = in.room;
    // Without an entry the tone stays unset and the age line empty.
    if (in.entry) {
        c.stateLabel = in.entry->labelIn(in.stateButtons);
        c.tone = in.entry->toneIn(in.stateButtons);
        c.ageLine = models::notifications::relativeAge(in.entry->at(), now);
    } else {
        c.stateLabel = QStringLiteral("Not set");
    }
    for (const models::Presence& p : in.people)
        if (p.isPatient() && !p.gone()) ++c.patients;
    // Only exactly 1 takes the singular, so 0 is worded as a plural like 3.
    c.countText = QString::number(c.patients) + u' ' +
                  (c.patients == 1 ? models::personNoun(pack) : models::personNounPlural(pack));

    c.showLastSignal = in.showLastSignal;
    if (in.showLastSignal && in.lastSignal) {
        const QString joined = models::joinSegments(in.lastSignal->composedMessage());
        // A composed message that is blank once joined gives way to the signal's plain message.
        c.lastSignalText = joined.trimmed().isEmpty() ? in.lastSignal->message() : joined;
        c.lastSignalAge = models::notifications::relativeAge(in.lastSignal->created(), now);
    }

    c.timer = roomTimer(in.entry, in.stateButtons, in.people, in.patientStates);
    // Without a timer the age line keeps the state's age, and `fillStyle` stays false even if the
    // inputs ask for a fill.
    if (!c.timer) return c;
    const auto remaining = timerRemaining(*c.timer, now);
    c.over = timerOver(remaining);
    c.fraction = c.over ? 0.0 : runningFraction(remaining, c.timer->length);
    c.timerLabel = c.timer->person ? models::personLabel(*c.timer->person, models::personNoun(pack)) +
                                         QStringLiteral(" · ") + c.timer->label
                                   : c.timer->label;
    // Either the countdown or the over words are filled, never both; `fillTime` below picks
    // whichever applies.
    c.countdown = c.over ? QString() : models::countdownText(remaining);
    c.overWords = c.over ? overWords(remaining) : QString();
    c.fillStyle = in.timerFill;
    if (c.fillStyle) {
        c.fillTime = c.over ? c.overWords : c.countdown;
        c.fillLabel = c.timerLabel;
        c.ageLine = c.fillLabel.isEmpty() ? c.fillTime : c.fillTime + QStringLiteral("  ") + c.fillLabel;
    }
    return c;
}

Timestamp roomStateCardNow(const RoomStateCardInputs& inputs) {
    return inputs.clock ? inputs.clock() : Timestamp::now();
}

}  // namespace corvane::widgets
