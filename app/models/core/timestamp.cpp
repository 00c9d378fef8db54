/*
 * Converts between text, QDateTime and a signed count of microseconds since 1970 in UTC. Parsing
 * matches one regular expression, checks the field ranges, then takes one of two routes: text with
 * a zone is computed with the calendar arithmetic here, and text without one goes through
 * QDateTime in the device's zone. Both routes check the range before scaling up to microseconds,
 * since the multiplication could overflow otherwise. Writing runs the calendar arithmetic in
 * reverse.
 */
#include "models/core/timestamp.h"

#include <QRegularExpression>

namespace corvane::models {

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;
constexpr qint64 kMicrosPerDay = 86400 * kMicrosPerSecond;
// Times beyond 100 million days from the epoch are not date-times; six-digit
// years reach past them, and their microseconds would not fit in 64 bits.
constexpr qint64 kMaxEpochSeconds = 100'000'000LL * 86400;
// This is 8.64e18, below the 64-bit maximum of about 9.22e18, so a bounded time plus a fraction of
// a second still fits.
constexpr qint64 kMaxEpochMicros = kMaxEpochSeconds * kMicrosPerSecond;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    // Integer division cuts toward zero, so negative years are shifted to round down: year -1
    // falls in era -1, not 0.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // Day within the March-based year: 1 March gives 0 and 1 January gives 306.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and doe is 135080, so
    // 584388 + 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 year;
    int month;
    int day;
};

// Inverse of daysFromCivil. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, which reads
// back as 1 January 1970.
constexpr Civil civilFromDays(qint64 z) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 does not run into the next
    // year too early.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(qint64 y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// For b > 0; no negation, so the smallest qint64 is fine too.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

Timestamp Timestamp::fromDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return Timestamp();
    return fromMSecs(dateTime.toMSecsSinceEpoch());
}

Timestamp Timestamp::now() { return fromMSecs(QDateTime::currentMSecsSinceEpoch()); }

std::optional<Timestamp> Timestamp::parse(const QString& text) {
    // Compiled once and reused. The zone is nested inside the time group, so a bare date cannot
    // carry one and is read as local midnight.
    static const QRegularExpression re(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"                        // date
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"  // time
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));            // zone
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;

    const qint64 year = m.captured(1).toLongLong();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // The month is tested before daysInMonth is called, because that function uses it as a table
    // index.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;

    // Fraction digits beyond microseconds are dropped, not rounded.
    qint64 fraction = 0;
    const QString digits = m.captured(7);
    // Missing digits count as zeros: ".5" gives 500000, and ".1234567" gives 123456.
    for (int i = 0; i < 6; ++i) fraction = fraction * 10 + (i < digits.size() ? digits[i].digitValue() : 0);

    const bool zoned = !m.captured(8).isEmpty();
    if (!zoned) {
        // Local wall-clock time; QDate has no year 0.
        const QDate date(static_cast<int>(year), month, day);
        if (!date.isValid()) return std::nullopt;
        // QTime stops at milliseconds, so the fraction is left out here and added to the
        // microseconds below.
        const QDateTime local(date, QTime(hour, minute, second), Qt::LocalTime);
        if (!local.isValid()) return std::nullopt;
        const qint64 ms = local.toMSecsSinceEpoch();
        if (ms > kMaxEpochSeconds * 1000 || ms < -kMaxEpochSeconds * 1000) return std::nullopt;
        const qint64 micros = ms * 1000 + fraction;
        if (micros > kMaxEpochMicros) return std::nullopt;
        return fromMicros(micros);
    }
    qint64 offsetSeconds = 0;
    if (!m.captured(9).isEmpty()) {
        const int oh = m.captured(10).toInt();
        const int om = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (om > 59) return std::nullopt;
        // The offset is later subtracted, since a zone ahead of UTC reaches a given clock time
        // earlier: 12:30+02:00 gives 7200 seconds and so 10:30 UTC.
        offsetSeconds = (oh * 60 + om) * 60 * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    if (seconds > kMaxEpochSeconds || seconds < -kMaxEpochSeconds) return std::nullopt;
    const qint64 micros = seconds * kMicrosPerSecond + fraction;
    // A time exactly on the upper bound can still be pushed over it by its fraction. At the lower
    // bound the fraction moves toward the epoch, so no second check is needed.
    if (micros > kMaxEpochMicros) return std::nullopt;
    return fromMicros(micros);
}

QDateTime Timestamp::toDateTime() const { return QDateTime::fromMSecsSinceEpoch(msecs(), Qt::UTC); }

QDateTime Timestamp::toLocalTime() const { return QDateTime::fromMSecsSinceEpoch(msecs(), Qt::LocalTime); }

QString Timestamp::toIsoUtc() const {
    // Rounding down keeps the time of day non-negative before 1970: -1 microsecond is day -1 with
    // 86399999999 left, written as 1969-12-31T23:59:59.999999Z.
    const qint64 days = floorDiv(_micros, kMicrosPerDay);
    const qint64 inDay = _micros - days * kMicrosPerDay;
    const Civil c = civilFromDays(days);
    const qint64 secs = inDay / kMicrosPerSecond;
    const qint64 fraction = inDay % kMicrosPerSecond;

    QString year;
    // Years outside 0 to 9999 get a sign and at least six digits, a form parse accepts: 12024 is
    // written "+012024".
    if (c.year >= 0 && c.year <= 9999)
        year = QStringLiteral("%1").arg(c.year, 4, 10, QLatin1Char('0'));
    else
        year = (c.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
               QStringLiteral("%1").arg(c.year < 0 ? -c.year : c.year, 6, 10, QLatin1Char('0'));

    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                      .arg(year)
                      .arg(c.month, 2, 10, QLatin1Char('0'))
                      .arg(c.day, 2, 10, QLatin1Char('0'))
                      .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                      .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
                      .arg(secs % 60, 2, 10, QLatin1Char('0'))
                      .arg(fraction / 1000, 3, 10, QLatin1Char('0'));
    // Padded to three digits, because these continue the milliseconds: a remainder of 5 must be
    // written "005".
    if (fraction % 1000 != 0) out += QStringLiteral("%1").arg(fraction % 1000, 3, 10, QLatin1Char('0'));
    out += QLatin1Char('Z');
    return out;
}

}  // namespace corvane::models
