/*
 * Fetches the statistics with GET and the written summary with POST, both for the session found at
 * the moment of the call. Each coroutine copies the members it needs, waits for the session, gives
 * up without a token, and only then takes the local time and sends its request. load tells a
 * refused role from other failures, while summary answers every failure with nothing.
 */
#include "services/activity/activity_service.h"

#include "services/activity/account_request.h"
#include "services/activity/activity_log.h"

#include <QLoggingCategory>

namespace corvane::services {

namespace {

// Leaves data unset, which keeps the rule that a result holds either data or a failure.
ActivityResult failed(ActivityFailure failure) {
    ActivityResult r;
    r.failure = failure;
    return r;
}

}  // namespace

ActivityService::ActivityService(platform::HttpClientPtr client, SessionLookup session, QString baseUrl,
                                 LocalClock localNow)
    : _client(std::move(client)),
      _session(std::move(session)),
      _baseUrl(std::move(baseUrl)),
      _localNow(std::move(localNow)) {
    if (!_localNow) _localNow = [] { return QDateTime::currentDateTime(); };
}

// The date is the local one: at 23:30 on March 5, five hours west of UTC, it is still "2024-03-05"
// although UTC has reached March 6.
QString ActivityService::todayText(const QDateTime& localNow) { return localNow.date().toString(Qt::ISODate); }

// Qt counts in seconds: -12600 gives -210, three and a half hours west.
int ActivityService::offsetMinutes(const QDateTime& localNow) { return localNow.offsetFromUtc() / 60; }

// What crosses a wait is copied first: the screen that owns this service may go meanwhile.
QCoro::Task<ActivityResult> ActivityService::load(int days) {
    const platform::HttpClientPtr client = _client;
    const std::shared_ptr<platform::HttpCancel> requests = _requests;
    const QString base = _baseUrl;
    const LocalClock localNow = _localNow;
    StoredSession session;
    if (_session) session = co_await _session();
    if (!session.jwt || session.jwt->isEmpty()) co_return failed(ActivityFailure::unavailable);
    // Read after the session wait, so a wait across midnight reports the new day. One reading
    // serves both the date and the offset, so they cannot disagree.
    const QDateTime now = localNow();
    const QString query = QStringLiteral("%1?days=%2&today=%3&off=%4")
                              .arg(QLatin1String(kPath))
                              .arg(days)
                              .arg(todayText(now))
                              .arg(offsetMinutes(now));
    const QUrl url = accountUrl(base, query);
    const platform::JsonAnswer answer = co_await accountRequest(client, QByteArrayLiteral("GET"), url, {}, *session.jwt,
                                                                session.account, kTimeout, requests);
    if (!answer.reached()) {
        qCInfo(lcActivity).noquote()
            << QStringLiteral("[Activity] load failed (%1)").arg(platform::httpFailureKindName(answer.http.failure));
        co_return failed(ActivityFailure::unavailable);
    }
    // Has to come before the general status check, which would turn it into unavailable.
    if (answer.status() == 403) co_return failed(ActivityFailure::forbidden);
    if (answer.status() != 200) {
        qCInfo(lcActivity).noquote() << QStringLiteral("[Activity] load %1").arg(answer.failureText());
        co_return failed(ActivityFailure::unavailable);
    }
    auto data = ActivityData::tryParse(QString::fromUtf8(answer.body()));
    if (!data) co_return failed(ActivityFailure::unavailable);
    ActivityResult result;
    result.data = std::move(data);
    co_return result;
}

QCoro::Task<std::optional<ActivitySummary>> ActivityService::summary() {
    // Copied for the same reason as in load: after the first wait, no member may be read.
    const platform::HttpClientPtr client = _client;
    const std::shared_ptr<platform::HttpCancel> requests = _requests;
    const QString base = _baseUrl;
    const LocalClock localNow = _localNow;
    StoredSession session;
    if (_session) session = co_await _session();
    if (!session.jwt || session.jwt->isEmpty()) co_return std::nullopt;
    const QDateTime now = localNow();
    models::Json body = models::Json::object();
    body["today"] = models::toUtf8(todayText(now));
    body["off"] = offsetMinutes(now);
    const QUrl url = accountUrl(base, QString::fromLatin1(kSummaryPath));
    const platform::JsonAnswer answer =
        co_await accountRequest(client, QByteArrayLiteral("POST"), url, platform::jsonBytes(body), *session.jwt,
                                session.account, kSummaryTimeout, requests);
    // No usable answer, another status and a body that is no JSON object all end the same way,
    // without a log line here.
    if (answer.status() != 200 || !answer.json || !answer.json->is_object()) co_return std::nullopt;
    const models::Json* summary = models::exact(*answer.json, "summary");
    if (!summary) co_return std::nullopt;
    co_return parseActivitySummary(*summary);
}

// Requests under way hold their own share of this cancel object, so it stays valid for them even
// after the service is destroyed.
void ActivityService::dispose() { _requests->cancel(); }

}  // namespace corvane::services
