/*
 * Wraps one shared HTTP client and builds the account services on it. Copies of a SessionHttp
 * share that client, so close() on one ends it for the others and for the services made from it. A
 * default-constructed one has no client: close() then does nothing and reaches() answers false.
 */
#include "services/app/session_http.h"

#include "platform/net_time_client.h"
#include "services/activity/activity_service.h"
#include "services/assistant/assist_service.h"
#include "services/assistant/reply_intent_service.h"

namespace corvane::services {

namespace {
constexpr int kFirstServerError = 500;

template <typename Client>
std::unique_ptr<Client> clientOn(const platform::HttpClientPtr& http, SessionLookup session, const QString& base) {
    // An empty base must not be passed on: leaving the argument out lets the service's own default
    // host apply.
    if (base.isEmpty()) return std::make_unique<Client>(http, std::move(session));
    return std::make_unique<Client>(http, std::move(session), base);
}
}  // namespace

SessionHttp SessionHttp::on(std::shared_ptr<platform::NetTime> netTime) {
    return SessionHttp(std::make_shared<platform::NetTimeClient>(std::move(netTime)));
}

void SessionHttp::close() const {
    if (_client) _client->close();
}

std::unique_ptr<ActivityService> SessionHttp::activity(SessionLookup session, const QString& base) const {
    return clientOn<ActivityService>(_client, std::move(session), base);
}

std::unique_ptr<AssistService> SessionHttp::assistant(SessionLookup session, const QString& base) const {
    return clientOn<AssistService>(_client, std::move(session), base);
}

std::unique_ptr<ReplyIntentService> SessionHttp::replyIntents(SessionLookup session, const QString& base) const {
    return clientOn<ReplyIntentService>(_client, std::move(session), base);
}

// Parameters are taken by value because the coroutine can outlive the caller's arguments while it
// waits.
QCoro::Task<bool> SessionHttp::reaches(SessionHttp http, QUrl url, std::chrono::milliseconds bound) {
    if (!http._client) co_return false;
    const platform::HttpResult result = co_await http._client->head(std::move(url), {}, bound);
    // A 404 still shows that the host answers; a 503 does not count.
    co_return result.ok() && result.status() < kFirstServerError;
}

}  // namespace corvane::services
