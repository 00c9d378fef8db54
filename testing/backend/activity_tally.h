// The activity statistics of one period ("/v1/account/activity": its days, and as many days
// before them to compare with), counted once from the events kept and then kept up to date
// as each event is kept or let go. An upload changes a few counts and ordered values, and
// the answer is read from them: no request makes a pass over the period's events again, so
// a client uploading before every request holds the backend's one thread no longer than
// any other request does.
#pragma once

#include "backend/json_util.h"
#include "backend/label_counts.h"
#include "backend/ranked_values.h"

#include <QDate>
#include <array>
#include <optional>
#include <vector>

namespace corvane::backend {

struct ActivityEvent;

class ActivityTally {
public:
    // `days` days ending with `today`, in the zone `offMinutes` east of UTC (at most 18 hours).
    ActivityTally(int days, const QDate& today, int offMinutes);

    bool isFor(int days, const QDate& today, int offMinutes) const {
        return days == _days && today == _today && offMinutes == _offMinutes;
    }
    // Every event of the period and of the days before it lies within these times.
    qint64 fromMs() const;
    qint64 toMs() const;

    // Told of every event kept and every event let go; those of other days change nothing.
    void add(const ActivityEvent& event) { count(event, true); }
    void remove(const ActivityEvent& event) { count(event, false); }

    // Distinct labels of its rooms, people and actions: what its size grows with.
    qsizetype labelCount() const { return _rooms.size() + _people.size() + _actions.size(); }

    // The statistics; "firstDay" is the day of the account's oldest event, if any.
    Json answer(std::optional<qint64> oldestMs) const;

    // Each list of labels (rooms, people, actions) names at most this many, the busiest.
    static constexpr qsizetype maxLabels = 50;
    // The day of an event time in the zone `offMinutes` east of UTC.
    static QDate dayOf(qint64 t, int offMinutes);

private:
    void count(const ActivityEvent& event, bool added);
    Json build() const;

    int _days = 0;
    QDate _today, _first, _firstBefore;
    int _offMinutes = 0;

    qint64 _pages = 0, _pagesBefore = 0;
    qint64 _typed = 0;
    RankedValues _answers, _answersBefore;  // answer times in seconds
    std::vector<qint64> _perDay;
    std::array<RankedValues, 24> _perHour;
    LabelCounts _rooms, _people, _actions;
    // Made when asked, kept while no event of the period changed.
    mutable std::optional<Json> _answer;
};

}  // namespace corvane::backend
