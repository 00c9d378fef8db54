/*
 * Reads the activity answer from JSON text into plain values that screens can use without checking
 * again. The small readers at the top each turn one JSON value into a checked number, share, hour
 * or list, and return none or skip an entry when it does not fit. The parser rejects the whole
 * text only when its outer shape is wrong; a bad field below that costs just itself or its entry.
 */
#include "services/activity/activity_data.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace corvane::services {

namespace {

using models::Json;

// An integer unchanged; any other number rounded, halves away from zero; else none.
std::optional<qint64> wholeOf(const Json* value) {
    if (!value) return std::nullopt;
    // Unsigned is tested first because the JSON library also counts unsigned values as integers,
    // and a value above the qint64 maximum would turn negative in the conversion.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    if (value->is_number_integer()) return value->get<qint64>();
    if (value->is_number_float()) {
        const double d = std::round(value->get<double>());
        // The bound lies just under 2^63, about 9.223e18, so the cast below cannot overflow.
        // Infinity and NaN are refused here too.
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18) return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

// Counts and seconds below zero mean nothing; they read as missing.
std::optional<qint64> nonNegative(const Json* value) {
    // The sign is checked after rounding: -0.4 becomes 0 and is kept, -0.5 becomes -1 and is
    // dropped.
    const auto n = wholeOf(value);
    if (!n || *n < 0) return std::nullopt;
    return n;
}

// A share lies in 0..1; anything else is missing.
std::optional<double> shareOf(const Json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    const double d = value->get<double>();
    // Out-of-range shares are dropped rather than clamped, so 1.2 reads as missing, not as 1.
    if (!std::isfinite(d) || d < 0.0 || d > 1.0) return std::nullopt;
    return d;
}

QString textForm(const Json* value) { return models::textOf(value); }

bool isCalendarDay(const QString& text) {
    static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    // Both tests are needed: "2023-02-30" has the right shape but is no date, and the shape keeps
    // out other forms the date reader might take.
    return shape.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid();
}

std::optional<ActivityHour> hourOf(const Json& element, bool withP90) {
    if (!element.is_object()) return std::nullopt;
    const Json* h = models::exact(element, "h");
    if (!h || !h->is_number()) return std::nullopt;
    const auto hour = wholeOf(h);
    // The range applies to the rounded hour: 23.4 counts as 23, while 23.5 becomes 24 and is
    // refused.
    if (!hour || *hour < 0 || *hour > 23) return std::nullopt;
    ActivityHour out;
    out.h = int(*hour);
    out.med = nonNegative(models::exact(element, "med"));
    // Left empty when the caller does not ask for it, even if the JSON holds one.
    if (withP90) out.p90 = nonNegative(models::exact(element, "p90"));
    return out;
}

// Keeps the order of the JSON and any repeated labels; a missing or non-array value gives an empty
// list.
QList<ActivityCount> countsOf(const Json* list) {
    QList<ActivityCount> out;
    if (!list || !list->is_array()) return out;
    for (const Json& e : *list) {
        if (!e.is_object()) continue;
        const QString label = textForm(models::exact(e, "label"));
        if (label.isEmpty()) continue;
        const Json* n = models::exact(e, "n");
        const auto count = wholeOf(n);
        // A negative count drops the entry, but a missing or unreadable one keeps it with 0. A bad
        // median only leaves the median empty.
        if (count && *count < 0) continue;
        out << ActivityCount{label, count.value_or(0), nonNegative(models::exact(e, "med"))};
    }
    return out;
}

}  // namespace

int ActivityDay::weekday() const {
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // 0 marks a day text that is no date, so check for it before using the result as an index.
    return date.isValid() ? date.dayOfWeek() : 0;
}

std::optional<ActivitySummary> parseActivitySummary(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const QString text = textForm(models::exact(value, "text")).trimmed();
    // Blank text counts as no summary, which keeps the stored text non-empty.
    if (text.isEmpty()) return std::nullopt;
    return ActivitySummary{text};
}

std::optional<ActivityData> ActivityData::tryParse(const QString& text) {
    const auto json = models::parseJson(text);
    if (!json || !json->is_object()) return std::nullopt;
    const Json* tiles = models::exact(*json, "tiles");
    const Json* period = models::exact(*json, "period");
    // These two objects are the only required parts; everything after this falls back to a
    // default.
    if (!tiles || !tiles->is_object() || !period || !period->is_object()) return std::nullopt;

    // A length outside 1..366 leaves the default of 30: 366 is taken, 0 and 367 are not.
    ActivityData d;
    // A period of no days or of years is no period a screen can draw.
    if (const auto days = wholeOf(models::exact(*period, "days")); days && *days >= 1 && *days <= 366)
        d.days = int(*days);
    if (const Json* first = models::exact(*json, "firstDay"); first && first->is_string())
        d.firstDay = models::toQString(first->get<std::string>());
    // Missing page totals become 0, while medians and shares stay empty, so a screen can tell "no
    // value" from a real zero.
    d.pages = nonNegative(models::exact(*tiles, "pages")).value_or(0);
    d.pagesBefore = nonNegative(models::exact(*tiles, "pagesBefore")).value_or(0);
    d.medianAnswerSec = nonNegative(models::exact(*tiles, "medianAnswerSec"));
    d.medianAnswerSecBefore = nonNegative(models::exact(*tiles, "medianAnswerSecBefore"));
    d.unackedShare = shareOf(models::exact(*tiles, "unackedShare"));
    d.unackedShareBefore = shareOf(models::exact(*tiles, "unackedShareBefore"));
    d.typedShare = shareOf(models::exact(*tiles, "typedShare"));

    if (const Json* perDay = models::exact(*json, "perDay"); perDay && perDay->is_array()) {
        for (const Json& e : *perDay) {
            if (!e.is_object()) continue;
            const Json* day = models::exact(e, "day");
            if (!day || !day->is_string()) continue;
            const QString dayText = models::toQString(day->get<std::string>());
            if (!isCalendarDay(dayText)) continue;
            // Same rule as for the counts: a day without a readable number stays with 0, a
            // negative one is left out.
            const auto n = wholeOf(models::exact(e, "n"));
            if (n && *n < 0) continue;
            d.perDay << ActivityDay{dayText, n.value_or(0)};
        }
    }
    if (const Json* perHour = models::exact(*json, "perHour"); perHour && perHour->is_array()) {
        for (const Json& e : *perHour)
            if (auto hour = hourOf(e, true)) d.perHour << *hour;
    }
    d.rooms = countsOf(models::exact(*json, "rooms"));
    d.people = countsOf(models::exact(*json, "people"));
    d.actions = countsOf(models::exact(*json, "actions"));
    // Read without the p90, so that field is always empty here; an hour that does not parse leaves
    // the whole value empty.
    if (const Json* slowest = models::exact(*json, "slowestHour")) d.slowestHour = hourOf(*slowest, false);
    if (const Json* summary = models::exact(*json, "summary")) d.summary = parseActivitySummary(*summary);
    const Json* due = models::exact(*json, "summaryDue");
    // Only a JSON true sets it; a missing value, 1 or "true" reads as false.
    d.summaryDue = due && due->is_boolean() && due->get<bool>();
    return d;
}

ActivityData ActivityData::withSummary(const ActivitySummary& summary) const {
    // Works on a copy, so the data the caller holds keeps its old summary and flag.
    ActivityData copy = *this;
    copy.summary = summary;
    copy.summaryDue = false;
    return copy;
}

}  // namespace corvane::services
