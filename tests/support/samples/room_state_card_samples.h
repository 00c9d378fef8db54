#pragma once

// Named sample states of the room state card at a pinned moment, shared by the
// card tests and the image renderer.

#include "widgets/rooms/room_state_card_content.h"

#include <QList>
#include <QString>

namespace corvane::testing {

// 2026-03-02 10:00:00 UTC: every sample is judged at this moment.
models::Timestamp sampleNow();
QList<models::RoomStateButton> sampleStates();
QList<models::RoomStateButton> samplePatientStates();
models::Presence samplePatient(int n, const QString& name, const QString& state, int markedMinutesAgo,
                               const QString& room = QStringLiteral("Room 1"));

// "card-not-set", "card-timer-running", "card-countdown", "card-over", "card-over-long",
// "card-patient-timer", "card-fill-running", "card-fill-over", "card-last-signal",
// "card-no-last-signal", "card-preview-over".
QStringList roomStateCardSampleNames();
widgets::RoomStateCardInputs roomStateCardSample(const QString& name);

}  // namespace corvane::testing
