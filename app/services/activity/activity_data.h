#pragma once

// The account's activity statistics for a period, read from the account service's
// answer. The reader checks what screens index by: days are real YYYY-MM-DD dates,
// hours lie in 0..23, counts and times are never negative.

#include "models/core/json_read.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::services {

struct ActivityDay {
    QString day;  // YYYY-MM-DD
    qint64 n = 0;
    // 1 = Monday ... 7 = Sunday, the day read as midnight UTC.
    int weekday() const;
    friend bool operator==(const ActivityDay&, const ActivityDay&) = default;
};

struct ActivityHour {
    int h = 0;  // 0..23
    std::optional<qint64> med;
    std::optional<qint64> p90;
    friend bool operator==(const ActivityHour&, const ActivityHour&) = default;
};

struct ActivityCount {
    QString label;  // never empty
    qint64 n = 0;
    std::optional<qint64> med;
    friend bool operator==(const ActivityCount&, const ActivityCount&) = default;
};

struct ActivitySummary {
    QString text;  // trimmed, never empty
    friend bool operator==(const ActivitySummary&, const ActivitySummary&) = default;
};

struct ActivityData {
    int days = 30;
    std::optional<QString> firstDay;
    qint64 pages = 0;
    qint64 pagesBefore = 0;
    std::optional<qint64> medianAnswerSec;
    std::optional<qint64> medianAnswerSecBefore;
    std::optional<double> unackedShare;
    std::optional<double> unackedShareBefore;
    std::optional<double> typedShare;
    QList<ActivityDay> perDay;
    QList<ActivityHour> perHour;
    QList<ActivityCount> rooms;
    QList<ActivityCount> people;
    QList<ActivityCount> actions;
    std::optional<ActivityHour> slowestHour;
    std::optional<ActivitySummary> summary;
    bool summaryDue = false;

    // None for text that is not a JSON object with object "tiles" and "period".
    static std::optional<ActivityData> tryParse(const QString& text);
    // A copy with that summary and summaryDue false.
    ActivityData withSummary(const ActivitySummary& summary) const;

    friend bool operator==(const ActivityData&, const ActivityData&) = default;
};

// An object whose "text", trimmed, is not empty; none otherwise.
std::optional<ActivitySummary> parseActivitySummary(const models::Json& value);

}  // namespace corvane::services
