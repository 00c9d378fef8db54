#pragma once

// Asks the account service what one reply label means: whether the sender is on
// the way (going) or, for a board button, whether it asks for a pickup. Labels that
// look like personal data never leave the device. Never throws.

#include "platform/json_http.h"
#include "services/activity/stored_session.h"

#include "app_build_info.h"

#include <QString>

#include <chrono>
#include <optional>

namespace corvane::services {

enum class ReplyIntentKind { going, pickup };

struct ReplyReading {
    std::optional<bool> going;  // the service's confident answer, none without one
    bool ok = false;            // false: ask again on a later pass
    friend bool operator==(const ReplyReading&, const ReplyReading&) = default;
};

class ReplyIntentService {
public:
    static constexpr std::chrono::seconds kTimeout{8};
    static constexpr const char* kPath = "/v1/account/reply-intent";

    // `session` gives the stored token (no refresh) and the chosen account.
    ReplyIntentService(platform::HttpClientPtr client, SessionLookup session,
                       QString baseUrl = QString::fromLatin1(build::kAccountHost));

    QCoro::Task<ReplyReading> read(QString label, ReplyIntentKind kind = ReplyIntentKind::going);
    // Ends this service's questions under way and refuses later ones; the client is
    // shared (the session's) and stays open for every other user.
    void dispose();

    // The answer taken as the service's reading: only a confident one carries a meaning.
    static ReplyReading readingOf(const models::Json& answer, ReplyIntentKind kind);

private:
    platform::HttpClientPtr _client;
    SessionLookup _session;
    QString _baseUrl;
    std::shared_ptr<platform::HttpCancel> _requests = std::make_shared<platform::HttpCancel>();
};

}  // namespace corvane::services
