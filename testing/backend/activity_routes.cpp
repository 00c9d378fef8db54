#include "backend/activity_routes.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace corvane::backend {

namespace {

HttpResponse activityOk(const Json& body) { return HttpResponse::json(200, dumpJson(body)); }

struct Event {
    QDate day;
    int hour = 0;
    std::optional<qint64> answerSec;
    bool typed = false;
    QString who, what, where;
};

Json median(QList<qint64> values) {
    if (values.isEmpty()) return nullptr;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Json percentile90(QList<qint64> values) {
    if (values.isEmpty()) return nullptr;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<qsizetype>(std::ceil(0.9 * static_cast<double>(values.size()))) - 1;
    return values[std::clamp<qsizetype>(index, 0, values.size() - 1)];
}

Event eventOf(const ActivityEvent& e, int offMinutes) {
    // Day and hour by arithmetic: a date-time per event would cost more than the rest of the count.
    constexpr qint64 dayMs = 24LL * 3600 * 1000;
    constexpr qint64 unixEpochJulianDay = 2440588;
    qint64 local = 0;
    if (__builtin_add_overflow(e.t, qint64(offMinutes) * 60000, &local)) local = e.t;
    const qint64 inDay = local % dayMs;
    const qint64 dayIndex = local / dayMs - (inDay < 0 ? 1 : 0);
    Event ev;
    ev.day = QDate::fromJulianDay(unixEpochJulianDay + dayIndex);
    ev.hour = static_cast<int>((inDay < 0 ? inDay + dayMs : inDay) / (3600LL * 1000));
    // Uploaded numbers can be anything; a span that does not fit is no answer time.
    qint64 span = 0;
    if (e.ack && *e.ack >= e.t && !__builtin_sub_overflow(*e.ack, e.t, &span)) ev.answerSec = span / 1000;
    ev.typed = e.typed;
    ev.who = e.who.trimmed();
    ev.what = e.what.trimmed();
    ev.where = e.where.trimmed();
    return ev;
}

// The events of the days from `first` to `last` in the zone `offMinutes` east of UTC, found
// through the time index: a day more on each side, then each is placed on its own day.
QList<Event> eventsOf(const Account& account, const QDate& first, const QDate& last, int offMinutes) {
    const qint64 dayMs = 24LL * 3600 * 1000;
    const qint64 from = QDateTime(first, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() - dayMs;
    const qint64 to = QDateTime(last, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + 2 * dayMs;
    QList<Event> out;
    account.activity.forEachBetween(from, to, [&](const ActivityEvent& e) {
        Event ev = eventOf(e, offMinutes);
        if (ev.day >= first && ev.day <= last) out << std::move(ev);
    });
    return out;
}

Json countItem(const QString& label, int n, const QList<qint64>& answers) {
    Json c = Json::object();
    c["label"] = toStd(label);
    c["n"] = n;
    c["med"] = median(answers);
    return c;
}

// The most paged labels, busiest first; beyond ActivityRoutes::maxLabels the rest are
// counted together in one last item marked "other", so the answer stays bounded however
// many distinct labels were uploaded. The application shows only the first few items.
Json counts(const QList<const Event*>& events, QString Event::*field) {
    QHash<QString, QList<qint64>> answers;
    QHash<QString, int> n;
    for (const Event* e : events) {
        const QString& label = e->*field;
        if (label.isEmpty()) continue;
        ++n[label];
        if (e->answerSec) answers[label] << *e->answerSec;
    }
    QStringList labels = n.keys();
    std::sort(labels.begin(), labels.end(), [&n](const QString& a, const QString& b) {
        const int na = n.value(a), nb = n.value(b);
        return na != nb ? na > nb : a < b;
    });
    Json out = Json::array();
    int restCount = 0;
    QList<qint64> restAnswers;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString& label = labels[i];
        if (i < ActivityRoutes::maxLabels) {
            out.push_back(countItem(label, n.value(label), answers.value(label)));
            continue;
        }
        restCount += n.value(label);
        restAnswers << answers.value(label);
    }
    if (restCount > 0) {
        Json other = countItem(QStringLiteral("other"), restCount, restAnswers);
        other["other"] = true;
        other["labels"] = labels.size() - ActivityRoutes::maxLabels;
        out.push_back(other);
    }
    return out;
}

}  // namespace

Json ActivityRoutes::statistics(const Account& account, int days, const QDate& today, int offMinutes) {
    const QDate first = today.addDays(1 - days);
    const QDate firstBefore = first.addDays(-days);
    const QList<Event> all = eventsOf(account, firstBefore, today, offMinutes);
    QList<const Event*> now, before;
    std::optional<QDate> firstDay;
    if (const auto oldest = account.activity.oldestTime()) {
        ActivityEvent e;
        e.t = *oldest;
        firstDay = eventOf(e, offMinutes).day;
    }
    for (const Event& e : all) {
        if (e.day >= first && e.day <= today)
            now << &e;
        else if (e.day >= firstBefore && e.day < first)
            before << &e;
    }
    auto answers = [](const QList<const Event*>& list) {
        QList<qint64> out;
        for (const Event* e : list)
            if (e->answerSec) out << *e->answerSec;
        return out;
    };
    auto share = [](const QList<const Event*>& list, auto pred) -> Json {
        if (list.isEmpty()) return nullptr;
        const auto hits = std::count_if(list.begin(), list.end(), pred);
        return static_cast<double>(hits) / static_cast<double>(list.size());
    };
    const auto unacked = [](const Event* e) { return !e->answerSec; };

    Json tiles = Json::object();
    tiles["pages"] = now.size();
    tiles["pagesBefore"] = before.size();
    tiles["medianAnswerSec"] = median(answers(now));
    tiles["medianAnswerSecBefore"] = median(answers(before));
    tiles["unackedShare"] = share(now, unacked);
    tiles["unackedShareBefore"] = share(before, unacked);
    tiles["typedShare"] = share(now, [](const Event* e) { return e->typed; });

    // One pass over the period's events for the days and the hours.
    QList<qint64> perDayCount(days, 0);
    QList<QList<qint64>> perHourAnswers(24);
    for (const Event* e : now) {
        ++perDayCount[first.daysTo(e->day)];
        if (e->answerSec) perHourAnswers[e->hour] << *e->answerSec;
    }
    Json perDay = Json::array();
    for (int i = 0; i < days; ++i) {
        Json day = Json::object();
        day["day"] = toStd(first.addDays(i).toString(Qt::ISODate));
        day["n"] = perDayCount[i];
        perDay.push_back(day);
    }
    Json perHour = Json::array();
    Json slowest = nullptr;
    for (int h = 0; h < 24; ++h) {
        const QList<qint64>& hourAnswers = perHourAnswers[h];
        if (hourAnswers.isEmpty()) continue;
        Json hour = Json::object();
        hour["h"] = h;
        hour["med"] = median(hourAnswers);
        hour["p90"] = percentile90(hourAnswers);
        if (slowest.is_null() || hour["med"].get<qint64>() > slowest["med"].get<qint64>())
            slowest = Json{{"h", h}, {"med", hour["med"]}};
        perHour.push_back(hour);
    }

    Json j = Json::object();
    j["period"] = Json{{"days", days}};
    j["firstDay"] = firstDay ? Json(toStd(firstDay->toString(Qt::ISODate))) : Json(nullptr);
    j["tiles"] = tiles;
    j["perDay"] = perDay;
    j["perHour"] = perHour;
    j["rooms"] = counts(now, &Event::where);
    j["people"] = counts(now, &Event::who);
    j["actions"] = counts(now, &Event::what);
    j["slowestHour"] = slowest;
    return j;
}

Json ActivityRoutes::cachedStatistics(Account& account, int days, const QDate& today, int offMinutes) {
    // Asked again and again while no upload changed the events, they are counted once.
    const quint64 version = account.activity.version();
    auto& cache = account.statisticsCache;
    cache.removeIf([version](const Account::CachedStatistics& c) { return c.version != version; });
    for (const auto& c : std::as_const(cache))
        if (c.days == days && c.today == today && c.offMinutes == offMinutes) return c.answer;
    Json answer = statistics(account, days, today, offMinutes);
    if (cache.size() >= Account::maxCachedStatistics) cache.removeFirst();
    cache.append({version, days, today, offMinutes, answer});
    return answer;
}

Account* ActivityRoutes::ownerOrAdminAccount(const HttpRequest& r, HttpResponse* refusal) {
    const auto caller = _ctx.authenticate(r, refusal);
    if (!caller) return nullptr;
    Account* a = _ctx.accountFor(*caller, QString::fromUtf8(r.header("X-Corv-Account").value_or("")), refusal);
    if (!a) return nullptr;
    const QString role = a->member(caller->login->email)->role;
    if (role != u"owner" && role != u"admin") {
        *refusal = HttpResponse::error(403, QStringLiteral("owners and admins only"));
        return nullptr;
    }
    return a;
}

std::optional<HttpResponse> ActivityRoutes::handle(const HttpRequest& r) {
    if (r.method == "GET" && r.path == u"/v1/account/activity") return activity(r);
    if (r.method == "POST" && r.path == u"/v1/account/activity/summary") return summary(r);
    return std::nullopt;
}

HttpResponse ActivityRoutes::activity(const HttpRequest& r) {
    HttpResponse refusal;
    Account* a = ownerOrAdminAccount(r, &refusal);
    if (!a) return refusal;
    bool daysOk = false, offOk = false;
    const int days = r.queryValue(QStringLiteral("days")).toInt(&daysOk);
    const QDate today = QDate::fromString(r.queryValue(QStringLiteral("today")), Qt::ISODate);
    const int off = r.queryValue(QStringLiteral("off")).toInt(&offOk);
    if (!daysOk || days < 1 || days > 366 || !today.isValid() || !offOk || std::abs(off) > 18 * 60)
        return HttpResponse::error(400, QStringLiteral("days, today and off are required"));
    Json j = cachedStatistics(*a, days, today, off);
    const bool haveSummary = a->summaryDay == today.toString(Qt::ISODate) && !a->summaryText.isEmpty();
    j["summary"] = haveSummary ? Json{{"text", toStd(a->summaryText)}} : Json(nullptr);
    j["summaryDue"] = !haveSummary && j["tiles"]["pages"].get<qint64>() > 0;
    return activityOk(j);
}

HttpResponse ActivityRoutes::summary(const HttpRequest& r) {
    HttpResponse refusal;
    Account* a = ownerOrAdminAccount(r, &refusal);
    if (!a) return refusal;
    const auto body = jsonObjectBody(r, &refusal);
    if (!body) return refusal;
    const QDate today = QDate::fromString(textOf(*body, "today"), Qt::ISODate);
    const auto off = intOf(*body, "off");
    if (!today.isValid() || !off) return HttpResponse::error(400, QStringLiteral("today and off are required"));
    // Deterministic wording from the week's figures; no model is involved.
    if (std::abs(*off) > 18 * 60) return HttpResponse::error(400, QStringLiteral("today and off are required"));
    const Json week = cachedStatistics(*a, 7, today, static_cast<int>(*off));
    const qint64 pages = week["tiles"]["pages"].get<qint64>();
    QString text = QStringLiteral("%1 pages in the last 7 days.").arg(pages);
    if (const Json& med = week["tiles"]["medianAnswerSec"]; med.is_number())
        text += QStringLiteral(" Half were answered within %1 s.").arg(med.get<qint64>());
    if (const Json& slow = week["slowestHour"]; slow.is_object())
        text += QStringLiteral(" Answers were slowest around %1:00.").arg(slow["h"].get<int>());
    a->summaryDay = today.toString(Qt::ISODate);
    a->summaryText = text;
    Json j = Json::object();
    j["summary"] = Json{{"text", toStd(text)}};
    return activityOk(j);
}

}  // namespace corvane::backend
