/*
 * Turns numbers and ISO dates into short English text with fixed wording, so the result does not
 * follow the system locale. The functions keep no state between calls; hourRange builds on
 * hourLabel, the others stand alone.
 */
#include "services/activity/activity_formatters.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace corvane::services {

QString dayLabel(const QString& day) {
    static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // The pattern checks the form and QDate the calendar: "2024-02-30" fits the pattern but is no
    // valid date, so it comes back as it is.
    if (!shape.match(day).hasMatch() || !date.isValid()) return day;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1 %2").arg(QLatin1String(months[date.month() - 1])).arg(date.day());
}

QString hourLabel(int h) {
    // C++ remainders keep the sign, hence the second step: -1 gives -1, then 23, which reads "11
    // pm".
    h = ((h % 24) + 24) % 24;
    if (h == 0) return QStringLiteral("12 am");
    if (h < 12) return QStringLiteral("%1 am").arg(h);
    if (h == 12) return QStringLiteral("12 pm");
    return QStringLiteral("%1 pm").arg(h - 12);
}

QString hourRange(int h) {
    QString from = hourLabel(h);
    // Reducing h before adding keeps the next hour from overflowing: 23 gives 48 % 24 = 0, "12
    // am".
    const QString to = hourLabel(((h % 24) + 25) % 24);
    // When both ends share am or pm, the space and suffix leave the first: "9 am" becomes "9".
    if (from.right(2) == to.right(2)) from.chop(3);
    return from + QStringLiteral(" to ") + to;
}

QString mmss(std::optional<qint64> seconds) {
    if (!seconds) return {};
    const qint64 s = *seconds;
    const qint64 minutes = s / 60;
    const qint64 rest = std::llabs(s % 60);
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

QString pctText(std::optional<double> share) {
    if (!share) return {};
    const double pct = *share * 100.0;
    if (*share > 0.0 && *share < 0.1) return QString::number(pct, 'f', 1) + QLatin1Char('%');
    return QString::number(qint64(std::llround(pct))) + QLatin1Char('%');
}

QString answerChange(std::optional<qint64> now, std::optional<qint64> before) {
    if (!now || !before) return {};
    // Positive means faster: 45 s before and 40 s now gives 5.
    const qint64 d = *before - *now;
    if (std::llabs(d) < 2) return QStringLiteral("about the same as before");
    if (d <= -2) return QStringLiteral("%1 s slower than before").arg(-d);
    return QStringLiteral("%1 s faster than before").arg(d);
}

QString changeText(qint64 now, qint64 before, int days) {
    if (before == 0) return now != 0 ? QStringLiteral("nothing to compare yet") : QString();
    // Rounding comes before the sign is chosen, so 1004 against 1000 gives 0 and no plus.
    const qint64 p = std::llround(double(now - before) / double(before) * 100.0);
    return QStringLiteral("%1%2% vs the %3 days before").arg(p >= 1 ? QStringLiteral("+") : QString()).arg(p).arg(days);
}

QString thousands(qint64 n) {
    const bool negative = n < 0;
    QString digits = QString::number(n);
    // With the minus left in, -123 would become "-,123".
    if (negative) digits.remove(0, 1);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

}  // namespace corvane::services
