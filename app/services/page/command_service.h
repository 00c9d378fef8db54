#pragma once

// Posts commands to the API host's "/command". A post answers whether the
// backend took the command (HTTP 200 only); it never throws and never logs the
// token or the command's body.

#include "models/core/json_read.h"
#include "platform/json_http.h"
#include "services/page/commands_in_flight.h"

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
    // Pages get this many posts before the sender gives up on a backend that refuses them.
    static constexpr int kMaxAttempts = 3;
    // A post that got no answer at all (cut, refused, timed out) may have been taken, or the
    // backend may be restarting: the page's own id makes a repeat harmless, so it is posted
    // again this many times in all before the sender is told it failed.
    static constexpr int kMaxUnansweredAttempts = 12;

    // How one post ended: taken (HTTP 200), refused (any other status), no answer, or the
    // session ended: a command any login sends from its own computer (not a setup command,
    // which a role may be refused) answered 403, so the backend no longer takes this login at
    // this computer (it passed to another login, or the login left the account). Posting again
    // cannot help; signing in again does.
    enum class Outcome { taken, refused, unanswered, ended };

    // Awaits the wait after the given failed attempt (1, 2, …).
    using Wait = std::function<QCoro::Task<void>(int attempt)>;
    // Posts the encoded command once.
    using Post = std::function<QCoro::Task<Outcome>(QByteArray body)>;

    // Counted in `inFlight()` until it is answered.
    QCoro::Task<bool> post(models::Json command, QString accessToken);
    // The same for a post made for a user's action: a part of it, which the action names
    // when it is given up (counted by itself, under the action's name, once the action is not).
    QCoro::Task<bool> postFor(CommandsInFlight::Pass pass, models::Json command, QString accessToken);
    // The same with the command already encoded, so retries send the very same bytes.
    QCoro::Task<bool> postBody(QByteArray body, QString accessToken);
    QCoro::Task<Outcome> postBodyOutcome(QByteArray body, QString accessToken);

    // Posts of the one encoding of `command`, awaiting `wait` after each failure: three when
    // the backend answers refusals, more while it does not answer at all; true as soon as
    // one post is taken.
    static QCoro::Task<bool> postWithRetry(models::Json command, Wait wait, Post post);

    // The command's name for a log line: its message name and the signal it is about.
    static QString nameOf(const models::Json& command);
    // Whether a 403 to this command (by its "MessageName") only refuses the caller's role.
    static bool isSetupCommand(const QString& messageName);

    // Told, before the post that learnt it returns, that the session ended (Outcome::ended).
    void onSessionEnded(std::function<void()> told) { _sessionEnded = std::move(told); }

    // What is still on its way; a sender that posts again counts itself for all its posts.
    CommandsInFlight& inFlight() { return _inFlight; }
    const CommandsInFlight& inFlight() const { return _inFlight; }

    const QUrl& endpoint() const { return _endpoint; }
    const platform::HttpClientPtr& client() const { return _client; }

private:
    // Made by the session's page service only: every command reaches the backend through
    // it, and an account write through a user's action. `apiBase` is the API host;
    // commands go to its "/command".
    friend class SignalRPageService;
    CommandService(const QUrl& apiBase, platform::HttpClientPtr client);

    QCoro::Task<bool> _postCounted(CommandsInFlight::Ticket counted, models::Json command, QString accessToken);

    QUrl _endpoint;
    platform::HttpClientPtr _client;
    CommandsInFlight _inFlight;
    std::function<void()> _sessionEnded;
};

}  // namespace corvane::services
