/*
 * Formats ages, spans and times of day from integer microsecond counts. The overloads without
 * `now` read the current time and pass it on; the others depend on their arguments alone, so
 * several texts can be made for one and the same moment.
 */
#include "widgets/floor/floor_clocks.h"

#include <QDateTime>

namespace corvane::widgets {

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;
constexpr qint64 kMicrosPerMinute = 60 * kMicrosPerSecond;

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QString elapsedClock(models::Timestamp at, models::Timestamp now) {
    const qint64 micros = now.micros() - at.micros();
    // For 7 min 42 s, s is 462: 462 / 3600 = 0, 462 / 60 % 60 = 7 and 462 % 60 = 42.
    const qint64 s = micros > 0 ? micros / kMicrosPerSecond : 0;
    return twoDigits(s / 3600) + u':' + twoDigits(s / 60 % 60) + u':' + twoDigits(s % 60);
}

QString elapsedClock(models::Timestamp at) { return elapsedClock(at, models::Timestamp::now()); }

QString clockTime(models::Timestamp at) {
    const QDateTime local = at.toLocalTime();
    return QString::number(local.time().hour()) + u':' + twoDigits(local.time().minute());
}

QString relativeAge(models::Timestamp at, models::Timestamp now) {
    // Division truncates toward zero and a future `at` gives zero or less, so both cases fall
    // under the first test.
    const qint64 m = (now.micros() - at.micros()) / kMicrosPerMinute;
    if (m < 1) return QStringLiteral("just now");
    if (m < 60) return QString::number(m) + u'm';
    const qint64 h = m / 60;
    // Days drop the remaining hours: 4500 minutes are 75 hours, shown as "3d".
    if (h >= 24) return QString::number(h / 24) + u'd';
    return QString::number(h) + QStringLiteral("h ") + QString::number(m % 60) + u'm';
}

QString relativeAge(models::Timestamp at) { return relativeAge(at, models::Timestamp::now()); }

QString shortSpan(std::chrono::microseconds span) {
    const qint64 m = span.count() / kMicrosPerMinute;
    if (m < 1) return QStringLiteral("<1m");
    if (m < 60) return QString::number(m) + u'm';
    return QString::number(m / 60) + QStringLiteral("h ") + QString::number(m % 60) + u'm';
}

}  // namespace corvane::widgets
