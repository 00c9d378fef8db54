#pragma once

// A point in time with microsecond precision (QDateTime stops at milliseconds),
// kept as microseconds since the epoch in UTC, with its own ISO-8601 codec.

#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

namespace corvane::models {

class Timestamp {
public:
    constexpr Timestamp() = default;

    static constexpr Timestamp fromMicros(qint64 microsSinceEpoch) { return Timestamp(microsSinceEpoch); }
    static constexpr Timestamp fromMSecs(qint64 msecsSinceEpoch) { return Timestamp(msecsSinceEpoch * 1000); }
    // An invalid QDateTime gives the epoch.
    static Timestamp fromDateTime(const QDateTime& dateTime);
    // The current time (the system clock gives milliseconds).
    static Timestamp now();

    // ISO-8601 date, optionally with time and zone: "2024-05-01", "2024-05-01T12:30",
    // "2024-05-01 12:30:05.123456+02:00", "20240501T123005Z". A time without a zone is
    // local time; digits beyond microseconds are dropped. Anything else gives none.
    static std::optional<Timestamp> parse(const QString& text);

    constexpr qint64 micros() const { return _micros; }
    // Milliseconds, rounded toward the past.
    constexpr qint64 msecs() const { return _micros >= 0 ? _micros / 1000 : -((-_micros + 999) / 1000); }
    // The microseconds within the millisecond, 0 to 999.
    constexpr int subMsecMicros() const { return static_cast<int>(_micros - msecs() * 1000); }

    // UTC date-time (the sub-millisecond part is dropped).
    QDateTime toDateTime() const;
    QDateTime toLocalTime() const;

    // "2024-05-01T10:30:05.123Z", or "...05.123456Z" when the microseconds are not zero.
    QString toIsoUtc() const;

    constexpr Timestamp addMicros(qint64 us) const { return Timestamp(_micros + us); }
    constexpr Timestamp addMSecs(qint64 ms) const { return Timestamp(_micros + ms * 1000); }
    constexpr Timestamp addSecs(qint64 s) const { return Timestamp(_micros + s * 1000000); }
    // Microseconds from this to other (positive when other is later).
    constexpr qint64 microsTo(Timestamp other) const { return other._micros - _micros; }

    friend constexpr bool operator==(Timestamp, Timestamp) = default;
    friend constexpr auto operator<=>(Timestamp, Timestamp) = default;

private:
    constexpr explicit Timestamp(qint64 micros) : _micros(micros) {}
    qint64 _micros = 0;
};

}  // namespace corvane::models
