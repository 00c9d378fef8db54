#pragma once

// Reads the account's activity statistics and their written summary. Made by the
// screen that shows the figures and disposed with it; never throws to it.

#include "platform/json_http.h"
#include "services/activity/activity_data.h"
#include "services/activity/stored_session.h"

#include "app_build_info.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::services {

enum class ActivityFailure {
    unavailable,  // no session, no answer, another status, or an answer that does not read
    forbidden,    // HTTP 403: this role may not see the statistics
};

struct ActivityResult {
    std::optional<ActivityData> data;
    std::optional<ActivityFailure> failure;  // exactly one of the two is set
};

class ActivityService {
public:
    static constexpr std::chrono::seconds kTimeout{12};
    static constexpr std::chrono::seconds kSummaryTimeout{40};
    static constexpr const char* kPath = "/v1/account/activity";
    static constexpr const char* kSummaryPath = "/v1/account/activity/summary";
    // The local wall clock, for the "today" and "off" the service counts days by.
    using LocalClock = std::function<QDateTime()>;

    ActivityService(platform::HttpClientPtr client, SessionLookup session,
                    QString baseUrl = QString::fromLatin1(build::kAccountHost), LocalClock localNow = {});

    QCoro::Task<ActivityResult> load(int days);
    QCoro::Task<std::optional<ActivitySummary>> summary();
    // Ends this service's requests under way and refuses later ones; the client is
    // shared (the session's) and stays open for every other user.
    void dispose();

    // "YYYY-MM-DD" of the local date and the local offset in minutes east of UTC.
    static QString todayText(const QDateTime& localNow);
    static int offsetMinutes(const QDateTime& localNow);

private:
    platform::HttpClientPtr _client;
    SessionLookup _session;
    QString _baseUrl;
    LocalClock _localNow;
    std::shared_ptr<platform::HttpCancel> _requests = std::make_shared<platform::HttpCancel>();
};

}  // namespace corvane::services
