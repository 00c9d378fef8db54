/*
 * Turns calls into signals for whichever screen listens. Nothing is stored or queued here, so a
 * note emitted while no listener is connected is lost.
 */
#include "services/incoming/arrival_notes.h"

namespace corvane::services {

void ArrivalNotes::show(const QString& text, std::chrono::milliseconds duration, ArrivalNote::Tone tone) {
    ArrivalNote note;
    note.text = text;
    note.duration = duration;
    note.tone = tone;
    emit noteWanted(note);
}

void ArrivalNotes::showFailure(const QString& text, std::function<void()> retry, bool small) {
    // duration keeps its 0, since a failure note waits for an answer.
    ArrivalNote note;
    note.text = text;
    note.tone = ArrivalNote::Tone::failure;
    note.failure = true;
    note.retry = std::move(retry);
    note.small = small;
    emit noteWanted(note);
}

void ArrivalNotes::say(ArrivalNote note) { emit noteWanted(note); }

void ArrivalNotes::hide() { emit hideWanted(); }

}  // namespace corvane::services
