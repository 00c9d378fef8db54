/*
 * Picks the one timer to show and turns its deadline into numbers and words. roomTimer looks at
 * the room's entry first and goes through the patients only when the entry yields no complete
 * timer. The remaining time from timerRemaining is signed, and the other functions take that
 * value: positive while running, negative once overdue.
 */
#include "widgets/rooms/room_state_timer.h"

#include <algorithm>

namespace corvane::widgets {

using models::Presence;
using models::RoomStateButton;
using models::RoomStateEntry;
using models::Timestamp;

namespace {

// Gives nothing both when no button has the id and when the first one that has it carries no
// countdown.
std::optional<std::chrono::seconds> countdownOf(const QList<RoomStateButton>& buttons, const QString& id) {
    for (const RoomStateButton& b : buttons)
        if (b.id() == id) return b.countdown();
    return std::nullopt;
}

}  // namespace

std::optional<RoomTimer> roomTimer(const std::optional<RoomStateEntry>& entry,
                                   const QList<RoomStateButton>& stateButtons, const QList<Presence>& people,
                                   const QList<RoomStateButton>& patientStates) {
    if (entry) {
        const std::optional<Timestamp> deadline = entry->deadlineIn(stateButtons);
        // A length set on the entry itself beats the countdown of its state's button. A deadline
        // without a length, or the reverse, falls through to the patients.
        const std::optional<std::chrono::seconds> length =
            entry->timer() ? entry->timer() : countdownOf(stateButtons, entry->stateId());
        if (deadline && length)
            return RoomTimer{*deadline, std::nullopt, *length, entry->timer() ? QStringLiteral("Timer") : QString()};
    }
    std::optional<RoomTimer> best;
    for (const Presence& p : people) {
        if (!p.isPatient() || p.gone() || !p.state()) continue;
        for (const RoomStateButton& s : patientStates) {
            if (s.id() != *p.state() || !s.countdown()) continue;
            const Timestamp deadline = models::timestampPlus(
                p.stateSince(), std::chrono::duration_cast<std::chrono::microseconds>(*s.countdown()));
            // Only a strictly earlier deadline replaces the best. A state of 10 minutes begun at
            // 14:05 ends at 14:15 and loses to one of 5 minutes begun at 14:08, which ends at
            // 14:13.
            if (!best || deadline < best->deadline) best = RoomTimer{deadline, p, *s.countdown(), s.label()};
        }
    }
    return best;
}

std::chrono::microseconds timerRemaining(const RoomTimer& timer, Timestamp now) {
    return std::chrono::microseconds(now.microsTo(timer.deadline));
}

bool timerOver(std::chrono::microseconds remaining) { return remaining < std::chrono::milliseconds(1); }

double runningFraction(std::chrono::microseconds remaining, std::chrono::seconds length) {
    const double lengthMs = double(std::chrono::duration_cast<std::chrono::milliseconds>(length).count());
    if (lengthMs <= 0) return 0.0;
    // Cut to whole milliseconds, so 999 microseconds count as 0 here just as timerOver already
    // calls them over. With 90 seconds left of 300 the result is 0.3.
    const double remainingMs = double(std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count());
    return std::clamp(remainingMs / lengthMs, 0.0, 1.0);
}

QString overWords(std::chrono::microseconds remaining) {
    // At the very deadline (nothing or under a millisecond left) the words still
    // read as overdue, "+0:00 over", never as a running "0:01".
    const auto overdue = std::max(std::chrono::microseconds(0), -remaining);
    // countdownText gets a negative time here, at least one microsecond below zero, which is what
    // makes it read as overdue.
    if (overdue < std::chrono::hours(1))
        return models::countdownText(-std::max(overdue, std::chrono::microseconds(1))) + QStringLiteral(" over");
    // Seconds are dropped: 1:30:59 overdue is 90 minutes, shown as "+1h 30m over".
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(overdue).count();
    return QStringLiteral("+%1h %2m over").arg(minutes / 60).arg(minutes % 60);
}

}  // namespace corvane::widgets
