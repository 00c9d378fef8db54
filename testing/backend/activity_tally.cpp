/*
 * Keeps the counts of one period and of the equally long one before it, changed one event at a
 * time, and turns them into the JSON answer. Adding and removing both go through count(), which
 * places an event by its local day and hour, drops the kept answer and moves each count up or
 * down. answer() calls build() only when no answer is kept. An event must be removed with the same
 * fields it was added with, or the counts drift.
 */
#include "backend/activity_tally.h"

#include "backend/activity_store.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace corvane::backend {

namespace {

constexpr qint64 dayMs = 24LL * 3600 * 1000;

// With an even number of values this takes the upper of the two middle ones: of 4 values, index 2,
// the third. No values give null, not 0, which would read as an instant answer.
Json medianOf(const RankedValues& values) {
    if (values.isEmpty()) return nullptr;
    return values.at(values.size() / 2);
}

Json percentile90Of(const RankedValues& values) {
    if (values.isEmpty()) return nullptr;
    // The nearest rank, counted from 1 and then made an index: 5 values give ceil(4.5) - 1 = 4,
    // the last; 1 value gives 0.
    const auto index = static_cast<qsizetype>(std::ceil(0.9 * static_cast<double>(values.size()))) - 1;
    return values.at(std::clamp<qsizetype>(index, 0, values.size() - 1));
}

Json shareOf(qint64 hits, qint64 of) {
    if (of == 0) return nullptr;
    return static_cast<double>(hits) / static_cast<double>(of);
}

// Day and hour by arithmetic: a date-time per event would cost more than the rest of the count.
std::pair<QDate, int> dayAndHour(qint64 t, int offMinutes) {
    constexpr qint64 unixEpochJulianDay = 2440588;
    qint64 local = 0;
    // A time too near the end of the range to be shifted is used unshifted, since signed overflow
    // would be undefined.
    if (__builtin_add_overflow(t, qint64(offMinutes) * 60000, &local)) local = t;
    const qint64 inDay = local % dayMs;
    // Division rounds towards zero, so times before 1970 need one day less: -1 ms gives day 0 - 1
    // = -1 and, with a day added to the rest, hour 23.
    const qint64 dayIndex = local / dayMs - (inDay < 0 ? 1 : 0);
    return {QDate::fromJulianDay(unixEpochJulianDay + dayIndex),
            static_cast<int>((inDay < 0 ? inDay + dayMs : inDay) / (3600LL * 1000))};
}

}  // namespace

// With 7 days ending on the 20th, _first is the 14th and _firstBefore the 7th. Each date is worked
// out from the one before it, so the members must stay declared in this order.
ActivityTally::ActivityTally(int days, const QDate& today, int offMinutes)
    : _days(days),
      _today(today),
      _first(today.addDays(1 - days)),
      _firstBefore(_first.addDays(-days)),
      _offMinutes(offMinutes),
      _perDay(static_cast<std::size_t>(days), 0) {}

QDate ActivityTally::dayOf(qint64 t, int offMinutes) { return dayAndHour(t, offMinutes).first; }

// A day more on each side of the days asked for: the zone moves a day's start by less than a day.
qint64 ActivityTally::fromMs() const {
    return QDateTime(_firstBefore, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() - dayMs;
}

// One of the two days is today itself, the other the margin.
qint64 ActivityTally::toMs() const { return QDateTime(_today, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + 2 * dayMs; }

void ActivityTally::count(const ActivityEvent& e, bool added) {
    const auto [day, hour] = dayAndHour(e.t, _offMinutes);
    const bool now = day >= _first && day <= _today;
    if (!now && !(day >= _firstBefore && day < _first)) return;
    // Dropped only after the check above, so events of other days leave the kept answer in place.
    _answer.reset();
    // Uploaded numbers can be anything; a span that does not fit is no answer time.
    std::optional<qint64> answerSec;
    qint64 span = 0;
    // Without an ack, or with one before the event, answerSec stays empty and the page counts as
    // unanswered. Parts of a second are cut off: 1999 ms counts as 1.
    if (e.ack && *e.ack >= e.t && !__builtin_sub_overflow(*e.ack, e.t, &span)) answerSec = span / 1000;
    const qint64 step = added ? 1 : -1;
    const auto change = [added](RankedValues& values, qint64 value) {
        if (added)
            values.insert(value);
        else
            values.erase(value);
    };
    if (!now) {
        _pagesBefore += step;
        if (answerSec) change(_answersBefore, *answerSec);
        return;
    }
    _pages += step;
    if (e.typed) _typed += step;
    // The index lies in 0 to _days - 1 because `now` holds here.
    _perDay[static_cast<std::size_t>(_first.daysTo(day))] += step;
    if (answerSec) {
        change(_answers, *answerSec);
        change(_perHour[static_cast<std::size_t>(hour)], *answerSec);
    }
    const auto label = [&](LabelCounts& counts, const QString& text) {
        if (added)
            counts.add(text.trimmed(), answerSec);
        else
            counts.remove(text.trimmed(), answerSec);
    };
    label(_rooms, e.where);
    label(_people, e.who);
    label(_actions, e.what);
}

Json ActivityTally::answer(std::optional<qint64> oldestMs) const {
    if (!_answer) _answer = build();
    Json j = *_answer;
    // Set on the copy: the oldest event may lie outside the period, and its going would not drop
    // the kept answer.
    j["firstDay"] = oldestMs ? Json(toStd(dayOf(*oldestMs, _offMinutes).toString(Qt::ISODate))) : Json(nullptr);
    return j;
}

Json ActivityTally::build() const {
    Json tiles = Json::object();
    tiles["pages"] = _pages;
    tiles["pagesBefore"] = _pagesBefore;
    tiles["medianAnswerSec"] = medianOf(_answers);
    tiles["medianAnswerSecBefore"] = medianOf(_answersBefore);
    // Each answered page put one value in _answers, so the difference is the unanswered pages: 10
    // pages with 7 answers give 0.3.
    tiles["unackedShare"] = shareOf(_pages - _answers.size(), _pages);
    tiles["unackedShareBefore"] = shareOf(_pagesBefore - _answersBefore.size(), _pagesBefore);
    tiles["typedShare"] = shareOf(_typed, _pages);

    Json perDay = Json::array();
    for (int i = 0; i < _days; ++i) {
        Json day = Json::object();
        day["day"] = toStd(_first.addDays(i).toString(Qt::ISODate));
        day["n"] = _perDay[static_cast<std::size_t>(i)];
        perDay.push_back(day);
    }
    Json perHour = Json::array();
    Json slowest = nullptr;
    for (int h = 0; h < 24; ++h) {
        const RankedValues& answers = _perHour[static_cast<std::size_t>(h)];
        if (answers.isEmpty()) continue;
        Json hour = Json::object();
        hour["h"] = h;
        hour["med"] = medianOf(answers);
        hour["p90"] = percentile90Of(answers);
        // Strictly greater, so of hours with equal medians the earliest stays.
        if (slowest.is_null() || hour["med"].get<qint64>() > slowest["med"].get<qint64>())
            slowest = Json{{"h", h}, {"med", hour["med"]}};
        perHour.push_back(hour);
    }

    Json j = Json::object();
    j["period"] = Json{{"days", _days}};
    j["firstDay"] = nullptr;  // its place; the day is the account's, set per answer
    j["tiles"] = tiles;
    j["perDay"] = perDay;
    j["perHour"] = perHour;
    j["rooms"] = _rooms.toJson(maxLabels);
    j["people"] = _people.toJson(maxLabels);
    j["actions"] = _actions.toJson(maxLabels);
    j["slowestHour"] = slowest;
    return j;
}

}  // namespace corvane::backend
