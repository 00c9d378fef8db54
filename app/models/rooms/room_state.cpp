/*
 * Holds the timing and identity rules of room states. A RoomStateEntry splits a timer suffix off
 * its id when built and wireId puts it back, so the timer survives JSON and pages without a field
 * of its own. Label, tone and deadline are looked up in the current buttons by the bare id, with
 * the entry's own data as fallback for the label. Time sums stop at the ends of the 64-bit
 * microsecond range instead of wrapping, and countdownText turns what remains into clock text.
 */
#include "models/rooms/room_state.h"

#include "models/core/whole_number.h"

#include <limits>

namespace corvane::models {

namespace {

const QString kTimerMarker = QStringLiteral("~t");

// Countdowns beyond 12 hours are not offered.
constexpr qint64 kMaxCountdownSeconds = 43200;

// Seconds as microseconds, held at the ends of the range instead of overflowing.
std::chrono::microseconds saturatedMicros(std::chrono::seconds s) {
    // The largest number of whole seconds that can be multiplied by 1,000,000 without overflow, so
    // the plain conversion at the end is reached only when it fits.
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 1'000'000;
    if (s.count() > kLimit) return std::chrono::microseconds(std::numeric_limits<qint64>::max());
    if (s.count() < -kLimit) return std::chrono::microseconds(std::numeric_limits<qint64>::min());
    return s;
}

QString twoDigits(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// The state id with a timer marker split off into the timer.
RoomStateEntryData entryData(Timestamp at, const QString& stateId, QString label,
                             std::optional<std::chrono::seconds> timer) {
    QString id = stateId;
    const qsizetype marker = stateId.lastIndexOf(kTimerMarker);
    // Above zero, not merely found: "~t600" alone would leave an empty id, so it stays whole.
    // "turning~t0" and "turning~tx" also stay uncut and keep the timer passed in.
    if (marker > 0) {
        const auto seconds = parseWholeNumber(QStringView(stateId).mid(marker + kTimerMarker.size()));
        if (seconds && *seconds > 0) {
            id = stateId.left(marker);
            timer = std::chrono::seconds(*seconds);
        }
    }
    return RoomStateEntryData{std::move(id), std::move(label), at, timer};
}

}  // namespace

RoomStateEntry::RoomStateEntry(Timestamp at, const QString& stateId, QString label,
                               std::optional<std::chrono::seconds> timer)
    : SharedRecord(entryData(at, stateId, std::move(label), timer)) {}

QString RoomStateEntry::wireId() const {
    if (!_d().timer) return _d().stateId;
    return _d().stateId + kTimerMarker + QString::number(_d().timer->count());
}

Json RoomStateEntry::toJson() const {
    Json j = Json::object();
    j["state"] = toUtf8(wireId());
    j["label"] = toUtf8(_d().label);
    j["at"] = toUtf8(_d().at.toIsoUtc());
    return j;
}

std::optional<RoomStateEntry> RoomStateEntry::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const QString state = textOf(exact(value, "state"));
    if (state.isEmpty()) return std::nullopt;
    const Json* atValue = exact(value, "at");
    if (!atValue || atValue->is_null()) return std::nullopt;
    const auto at = Timestamp::parse(textOf(atValue));
    if (!at) return std::nullopt;
    // The constructor recovers the timer from the state text: "turning~t600" becomes id "turning"
    // with 600 seconds.
    return RoomStateEntry(*at, state, textOf(exact(value, "label")).trimmed());
}

QString RoomStateEntry::labelIn(const QList<RoomStateButton>& buttons) const {
    for (const auto& b : buttons)
        if (b.id() == _d().stateId) return b.label();
    return _d().label.isEmpty() ? _d().stateId : _d().label;
}

std::optional<int> RoomStateEntry::toneIn(const QList<RoomStateButton>& buttons) const {
    for (const auto& b : buttons)
        if (b.id() == _d().stateId) return b.tone();
    return std::nullopt;
}

std::optional<Timestamp> RoomStateEntry::deadlineIn(const QList<RoomStateButton>& buttons) const {
    // The entry's own timer comes first, so changing a button's countdown does not move a deadline
    // that was set with a timer.
    if (_d().timer) return timestampPlus(_d().at, saturatedMicros(*_d().timer));
    for (const auto& b : buttons) {
        if (b.id() != _d().stateId) continue;
        // The first button with the id settles it; a later one with the same id is not consulted.
        if (!b.countdown()) return std::nullopt;
        return timestampPlus(_d().at, saturatedMicros(*b.countdown()));
    }
    return std::nullopt;
}

QString countdownText(std::chrono::microseconds remaining) {
    const bool overdue = remaining.count() < 0;
    // The magnitude in whole milliseconds; the most negative value has none, so
    // it is held one below.
    const qint64 us = remaining.count() == std::numeric_limits<qint64>::min()
                          ? std::numeric_limits<qint64>::max()
                          : (overdue ? -remaining.count() : remaining.count());
    const qint64 ms = us / 1000;
    // With 1,500 ms left this gives 2 and the text "0:02"; 1,500 ms overdue gives 1 and "+0:01". A
    // running countdown therefore shows "0:00" only once less than a millisecond is left.
    const qint64 s = overdue ? ms / 1000 : (ms / 1000 + (ms % 1000 != 0 ? 1 : 0));
    const qint64 h = s / 3600;
    const qint64 m = (s / 60) % 60;
    const qint64 r = s % 60;
    const QString clock = h > 0 ? QString::number(h) + u':' + twoDigits(m) + u':' + twoDigits(r)
                                : QString::number(m) + u':' + twoDigits(r);
    return overdue ? QStringLiteral("+") + clock : clock;
}

std::optional<std::chrono::seconds> countdownFromSeconds(const std::optional<QString>& text) {
    const auto seconds = parseWholeNumber(text.value_or(QString()));
    if (!seconds || *seconds < 1 || *seconds > kMaxCountdownSeconds) return std::nullopt;
    return std::chrono::seconds(*seconds);
}

std::optional<RoomStateButton> buttonWithId(const QList<RoomStateButton>& buttons, const QString& id) {
    for (const auto& b : buttons)
        if (b.id() == id) return b;
    return std::nullopt;
}

QString newRoomStateId(const QList<RoomStateButton>& buttons, const QString& prefix) {
    const auto taken = [&](const QString& id) {
        for (const auto& b : buttons)
            if (b.id() == id) return true;
        return false;
    };
    // Starting at the count usually hits a free number at once, but removals can leave it taken:
    // with ids "s0" and "s2" and an empty prefix, 2 is in use and the result is "s3". The loop
    // ends because the buttons can block only as many numbers as there are buttons.
    qsizetype n = buttons.size();
    while (taken(prefix + u's' + QString::number(n))) ++n;
    return prefix + u's' + QString::number(n);
}

Timestamp timestampPlus(Timestamp at, std::chrono::microseconds by) {
    qint64 sum = 0;
    // A sum can overflow only when both parts have the same sign, so the sign of the offset tells
    // which end of the range to hold.
    if (__builtin_add_overflow(at.micros(), by.count(), &sum))
        sum = by.count() > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return Timestamp::fromMicros(sum);
}

}  // namespace corvane::models
