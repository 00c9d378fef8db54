/*
 * Posts commands to the "/command" endpoint and sorts each answer into taken, refused, unanswered
 * or ended. The entry points post and postFor first take a ticket, so the command counts as on its
 * way, and then share _postCounted; postBody and postBodyOutcome send ready bytes and count
 * nothing. The retry loop in postWithRetry does not touch the client: it repeats the Post it is
 * given and is steered by the outcomes alone.
 */
#include "services/page/command_service.h"

#include "services/page/page_log.h"

#include <QLoggingCategory>

namespace corvane::services {

// The leading slash makes the path absolute, so a path in the base is replaced: a base ending in
// "/v1/" still gives "/command" at the host's root.
CommandService::CommandService(const QUrl& apiBase, platform::HttpClientPtr client)
    : _endpoint(apiBase.resolved(QUrl(QStringLiteral("/command")))), _client(std::move(client)) {}

QString CommandService::nameOf(const models::Json& command) {
    QString name = models::textOf(models::exact(command, "MessageName"));
    const QString signal = models::textOf(models::exact(command, "SignalId"));
    if (!signal.isEmpty()) name += QStringLiteral(" ") + signal;
    const QString message = models::textOf(models::exact(command, "Message"));
    if (!message.isEmpty()) name += QStringLiteral(" “") + message + QStringLiteral("”");
    return name;
}

// A new command that a role may be refused must be listed here, or its 403 is taken for the end of
// the session. The whole name must match, case included.
bool CommandService::isSetupCommand(const QString& messageName) {
    for (const char* setup : {"CreateLayout", "ReplaceLayoutItemSets", "AssignLayoutToChannel", "CreateChannel",
                              "RenameChannel", "DeleteChannel", "SetChannelPreferences"})
        if (messageName == QLatin1String(setup)) return true;
    return false;
}

QCoro::Task<bool> CommandService::post(models::Json command, QString accessToken) {
    // The name is read before the command is moved into the coroutine; the other way round it
    // would be read from a moved-from object.
    CommandsInFlight::Ticket counted = _inFlight.track(nameOf(command));
    return _postCounted(std::move(counted), std::move(command), std::move(accessToken));
}

QCoro::Task<bool> CommandService::postFor(CommandsInFlight::Pass pass, models::Json command, QString accessToken) {
    CommandsInFlight::Ticket counted = _inFlight.trackFor(pass, nameOf(command));
    return _postCounted(std::move(counted), std::move(command), std::move(accessToken));
}

QCoro::Task<bool> CommandService::_postCounted(CommandsInFlight::Ticket counted, models::Json command,
                                               QString accessToken) {
    QByteArray body = platform::jsonBytes(command);
    // The outcome has to be marked while the ticket still counts: after release it has lost its
    // registry, and a mark would no longer reach the action.
    const Outcome outcome = co_await postBodyOutcome(std::move(body), std::move(accessToken));
    // The action's line says whether the account refused it or never answered.
    if (outcome == Outcome::unanswered)
        counted.requestUnanswered();
    else if (outcome != Outcome::taken)
        counted.requestRefused();
    // Answered (or given up): no longer on its way.
    counted.release();
    co_return outcome == Outcome::taken;
}

QCoro::Task<bool> CommandService::postBody(QByteArray body, QString accessToken) {
    const Outcome outcome = co_await postBodyOutcome(std::move(body), std::move(accessToken));
    co_return outcome == Outcome::taken;
}

QCoro::Task<CommandService::Outcome> CommandService::postBodyOutcome(QByteArray body, QString accessToken) {
    qCInfo(lcCommandConsole).noquote() << "[CommandService] → POST";
    // Content type and bearer only: the command endpoint is not asked for a JSON answer.
    platform::JsonAnswer answer;
    // The request gets its own copy of the body, because a 403 parses the body again further down.
    // A missing client leaves an error in the answer instead of a null dereference.
    if (_client)
        answer =
            co_await platform::sendJson(*_client, QByteArrayLiteral("POST"), _endpoint, QByteArray(body),
                                        std::move(accessToken), kTimeout, platform::JsonHeaderSet::contentTypeOnly);
    else
        answer.http.error = QStringLiteral("no HTTP client");
    if (!answer.reached()) {
        // failureText names the failure only: never the request's body or headers.
        const QString why = answer.failureText();
        qCInfo(lcCommandConsole).noquote() << "[CommandService] ✗ POST threw:" << why;
        qCCritical(lcCommandService).noquote() << "POST failed:" << why;
        co_return Outcome::unanswered;
    }
    qCInfo(lcCommandConsole).noquote()
        << QStringLiteral("[CommandService] ← HTTP %1 (body len=%2)").arg(answer.status()).arg(answer.body().size());
    // Exactly 200 counts as taken; a 201 or 204 falls through to refused.
    if (answer.status() == 200) co_return Outcome::taken;
    qCInfo(lcCommandConsole).noquote() << "[CommandService] ✗ NON-200 response";
    qCCritical(lcCommandService).noquote() << "POST ->" << answer.failureText();
    if (answer.status() == 403) {
        // Read only now, and only its name: a 403 is rare, a board's command is large.
        const std::optional<models::Json> sent = platform::parseJsonBody(body);
        const QString name = sent ? models::textOf(models::exact(*sent, "MessageName")) : QString();
        // A 403 to "CreateChannel" stays a plain refusal, while one to "BroadcastSignal" ends the
        // session.
        if (!isSetupCommand(name)) {
            qCWarning(lcCommandService).noquote() << "POST of" << name << "refused: this computer's session ended";
            if (_sessionEnded) _sessionEnded();
            co_return Outcome::ended;
        }
    }
    co_return Outcome::refused;
}

QCoro::Task<bool> CommandService::postWithRetry(models::Json command, Wait wait, Post post) {
    // Encoded once: every attempt carries the same ids, "Created" and bytes.
    const QByteArray body = platform::jsonBytes(command);
    // Counted over the whole loop: one refusal lowers the limit from twelve posts to three for
    // good, even if later posts go unanswered. A refusal at post 1 allows two more; four
    // unanswered posts and a refusal at the fifth stop there, as 5 < 3 fails.
    int refusals = 0;
    for (int attempt = 1; attempt <= kMaxUnansweredAttempts; ++attempt) {
        // Each attempt gives away its own copy, so the encoded bytes stay intact for the next one.
        QByteArray attemptBody = body;
        const Outcome outcome = co_await post(std::move(attemptBody));
        if (outcome == Outcome::taken) co_return true;
        if (outcome == Outcome::ended) break;
        if (outcome == Outcome::refused) ++refusals;
        // A refusal is an answer: the usual three posts. Unanswered posts go on a while longer.
        const bool more = refusals > 0 ? attempt < kMaxAttempts : attempt < kMaxUnansweredAttempts;
        if (!more) break;
        // Not reached after the last attempt, so the final false comes without another wait. With
        // no wait given, the next post follows at once.
        if (wait) co_await wait(attempt);
    }
    co_return false;
}

}  // namespace corvane::services
