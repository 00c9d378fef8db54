#pragma once

// Posts commands to the API host's "/command". A post answers whether the
// backend took the command (HTTP 200 only); it never throws and never logs the
// token or the command's body.

#include "models/core/json_read.h"
#include "platform/json_http.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace corvane::services {

class CommandService {
public:
    // A hung backend must not hold a sender for ever.
    static constexpr std::chrono::milliseconds kTimeout{10000};
    // Pages get this many posts before the sender gives up.
    static constexpr int kMaxAttempts = 3;

    // Awaits the wait after the given failed attempt (1 or 2).
    using Wait = std::function<QCoro::Task<void>(int attempt)>;
    // Posts the encoded command once; true when the backend took it.
    using Post = std::function<QCoro::Task<bool>(QByteArray body)>;

    // `apiBase` is the API host; commands go to its "/command".
    CommandService(const QUrl& apiBase, platform::HttpClientPtr client);

    QCoro::Task<bool> post(models::Json command, QString accessToken);
    // The same with the command already encoded, so retries send the very same bytes.
    QCoro::Task<bool> postBody(QByteArray body, QString accessToken);

    // Up to three posts of the one encoding of `command`, awaiting `wait` after the
    // first and second failures; true as soon as one post succeeds.
    static QCoro::Task<bool> postWithRetry(models::Json command, Wait wait, Post post);

    const QUrl& endpoint() const { return _endpoint; }
    const platform::HttpClientPtr& client() const { return _client; }

private:
    QUrl _endpoint;
    platform::HttpClientPtr _client;
};

}  // namespace corvane::services
