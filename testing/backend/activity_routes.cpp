/*
 * Gives an account's owners and admins the activity figures of a period and a short written
 * summary of the last seven days. Both handlers pass ownerOrAdminAccount() and check their input,
 * then statistics() gets the figures from the account's ActivityStore or refuses when the caller's
 * budget is used up. summary() leaves its text and day in the account, and activity() shows that
 * text for as long as the day asked for is the same.
 */
#include "backend/activity_routes.h"

#include <QDateTime>

#include <cmath>

namespace corvane::backend {

namespace {

HttpResponse activityOk(const Json& body) { return HttpResponse::json(200, dumpJson(body)); }

// Counted at most once per change of the events for any period, kept up to date with every
// upload for the periods asked latest (see ActivityTally); a caller asking period after period
// gets at most ActivityStore::countsPerMinute of them counted a minute (429 beyond), so no
// choice of periods holds the backend longer than that.
std::optional<Json> statistics(Account& account, const QString& caller, int days, const QDate& today, int offMinutes) {
    ActivityStore& store = account.activity;
    // isCounted() must be asked first: mayCount() spends budget, and an answer already counted
    // should cost none. Folding the case gives a login one budget however its e-mail is written.
    if (!store.isCounted(days, today, offMinutes) &&
        !store.mayCount(caller.toCaseFolded(), QDateTime::currentMSecsSinceEpoch()))
        return std::nullopt;
    return store.answer(days, today, offMinutes);
}

HttpResponse tooManyPeriods() {
    HttpResponse r = HttpResponse::error(429, QStringLiteral("too many periods asked; try again in a minute"));
    // The budget refills steadily and not once a minute, so the header can name a shorter wait
    // than the text.
    r.extraHeaders.append({QByteArrayLiteral("Retry-After"), QByteArrayLiteral("10")});
    return r;
}

}  // namespace

// When this returns null, refusal holds the answer to send. login is filled as soon as the caller
// is authenticated, so it can be set even though the account is then refused.
Account* ActivityRoutes::ownerOrAdminAccount(const HttpRequest& r, HttpResponse* refusal, QString* login) {
    const auto caller = _ctx.authenticate(r, refusal);
    if (!caller) return nullptr;
    *login = caller->login->email;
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
    QString login;
    Account* a = ownerOrAdminAccount(r, &refusal, &login);
    if (!a) return refusal;
    bool daysOk = false, offOk = false;
    const int days = r.queryValue(QStringLiteral("days")).toInt(&daysOk);
    const QDate today = QDate::fromString(r.queryValue(QStringLiteral("today")), Qt::ISODate);
    const int off = r.queryValue(QStringLiteral("off")).toInt(&offOk);
    // off is in minutes and may reach 18 hours either way: 1080 passes, 1081 does not. toInt()
    // gives 0 on failure, and 0 is a valid off, so only the flag tells the two apart.
    if (!daysOk || days < 1 || days > 366 || !today.isValid() || !offOk || std::abs(off) > 18 * 60)
        return HttpResponse::error(400, QStringLiteral("days, today and off are required"));
    const std::optional<Json> counted = statistics(*a, login, days, today, off);
    if (!counted) return tooManyPeriods();
    Json j = *counted;
    // A summary written for another day counts as none.
    const bool haveSummary = a->summaryDay == today.toString(Qt::ISODate) && !a->summaryText.isEmpty();
    j["summary"] = haveSummary ? Json{{"text", toStd(a->summaryText)}} : Json(nullptr);
    // Due when the day has no summary and the period asked for holds at least one page.
    j["summaryDue"] = !haveSummary && j["tiles"]["pages"].get<qint64>() > 0;
    return activityOk(j);
}

HttpResponse ActivityRoutes::summary(const HttpRequest& r) {
    HttpResponse refusal;
    QString login;
    Account* a = ownerOrAdminAccount(r, &refusal, &login);
    if (!a) return refusal;
    const auto body = jsonObjectBody(r, &refusal);
    if (!body) return refusal;
    const QDate today = QDate::fromString(textOf(*body, "today"), Qt::ISODate);
    const auto off = intOf(*body, "off");
    if (!today.isValid() || !off) return HttpResponse::error(400, QStringLiteral("today and off are required"));
    // Deterministic wording from the week's figures; no model is involved.
    if (std::abs(*off) > 18 * 60) return HttpResponse::error(400, QStringLiteral("today and off are required"));
    // The cast is reached only after the range check, so it cannot change the value. The count is
    // shared with activity(): if the same seven days were just asked for and no event has changed,
    // it costs no budget.
    const std::optional<Json> counted = statistics(*a, login, 7, today, static_cast<int>(*off));
    if (!counted) return tooManyPeriods();
    const Json& week = *counted;
    const qint64 pages = week["tiles"]["pages"].get<qint64>();
    QString text = QStringLiteral("%1 pages in the last 7 days.").arg(pages);
    // This sentence and the next are left out when the figures hold no number or no hour to
    // report.
    if (const Json& med = week["tiles"]["medianAnswerSec"]; med.is_number())
        text += QStringLiteral(" Half were answered within %1 s.").arg(med.get<qint64>());
    if (const Json& slow = week["slowestHour"]; slow.is_object())
        text += QStringLiteral(" Answers were slowest around %1:00.").arg(slow["h"].get<int>());
    // Day and text are set together, because activity() trusts the text only by its day; the
    // summary of an earlier day is overwritten.
    a->summaryDay = today.toString(Qt::ISODate);
    a->summaryText = text;
    Json j = Json::object();
    j["summary"] = Json{{"text", toStd(text)}};
    return activityOk(j);
}

}  // namespace corvane::backend
