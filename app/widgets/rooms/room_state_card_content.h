#pragma once

// What a room state card says at a given moment, worked out from its inputs
// without painting, so texts and states can be checked on their own.

#include "models/core/timestamp.h"
#include "models/layout/packs.h"
#include "models/people/presence.h"
#include "models/rooms/room_state.h"
#include "models/signals/signal_notification.h"
#include "widgets/rooms/room_state_timer.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::widgets {

struct RoomStateCardInputs {
    QString room;
    std::optional<models::RoomStateEntry> entry;
    std::optional<models::NotifySignalBroadcasted> lastSignal;
    QList<models::RoomStateButton> stateButtons;
    bool showLastSignal = false;
    // The network clock; empty falls back to the device clock.
    std::function<models::Timestamp()> clock;
    QList<models::Presence> people;
    QList<models::RoomStateButton> patientStates;
    bool preview = false;
    bool timerFill = false;
};

struct RoomStateCardContent {
    QString name;
    QString stateLabel;
    std::optional<int> tone;  // none: the muted text colour
    // Line 3: the state's age, or with the fill style and a timer the time line.
    QString ageLine;
    int patients = 0;
    QString countText;  // "1 Patient", "3 Patients"
    bool showLastSignal = false;
    std::optional<QString> lastSignalText;  // none: "No signal in view"
    QString lastSignalAge;

    std::optional<RoomTimer> timer;
    bool over = false;
    double fraction = 0.0;
    QString timerLabel;  // the bar's label text
    QString countdown;   // empty when over
    QString overWords;
    bool fillStyle = false;  // the timer shows as a fill, line 3 as the time line
    QString fillTime;        // the countdown or the over words
    QString fillLabel;

    bool timerBar() const { return timer && !fillStyle; }
};

inline const QString kNoSignalInView = QStringLiteral("No signal in view");

RoomStateCardContent roomStateCardContent(const RoomStateCardInputs& inputs, models::Timestamp now,
                                          std::optional<models::ThemePack> pack);

// The card's clock: the given one, else the device clock.
models::Timestamp roomStateCardNow(const RoomStateCardInputs& inputs);

}  // namespace corvane::widgets
