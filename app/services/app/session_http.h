#pragma once

// The session's HTTP client as the screens hold it: made on the run's network clock,
// handed to the services that ask the account service, and closed by the main screen that
// owns it. A screen never sends through it: the account's writes go through the page
// service's own command client, counted from the user's click, so no screen can post a
// command past that count.

#include "platform/json_http.h"
#include "services/activity/stored_session.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace corvane::platform {
class NetTime;
}

namespace corvane::services {

class ActivityService;
class AssistService;
class ReplyIntentService;

class SessionHttp {
public:
    SessionHttp() = default;
    // A client of its own on this network clock.
    static SessionHttp on(std::shared_ptr<platform::NetTime> netTime);

    explicit operator bool() const { return _client != nullptr; }
    // Aborts what it carries and refuses more; for its owner alone.
    void close() const;

    // The account service's clients on it (`base` empty: the product's account host).
    std::unique_ptr<ActivityService> activity(SessionLookup session, const QString& base) const;
    std::unique_ptr<AssistService> assistant(SessionLookup session, const QString& base) const;
    std::unique_ptr<ReplyIntentService> replyIntents(SessionLookup session, const QString& base) const;
    // Whether `url` answers a HEAD request on `http` below a server error within `bound`.
    static QCoro::Task<bool> reaches(SessionHttp http, QUrl url, std::chrono::milliseconds bound);

private:
    explicit SessionHttp(platform::HttpClientPtr client) : _client(std::move(client)) {}

    platform::HttpClientPtr _client;
};

}  // namespace corvane::services
