/*
 * Sends one reply label to the account service and turns the JSON answer into an optional meaning
 * plus a flag that says whether the label is settled. The label is screened first, then the
 * session is fetched, the question posted, and a 200 object handed to readingOf(). A withheld
 * label, a 403 or an unsure answer comes back settled without a meaning, while a missing session,
 * a transport failure, another status or a malformed body leaves ok false so the caller can ask
 * again.
 */
#include "services/assistant/reply_intent_service.h"

#include "models/signals/reply_intents.h"
#include "services/activity/account_request.h"
#include "services/assistant/assist_log.h"

#include <QLoggingCategory>

namespace corvane::services {

namespace {

using models::Json;

// Checks the JSON type before comparing, so a missing key or a number in its place simply counts
// as no match.
bool textIs(const Json& answer, const char* key, const char* expected) {
    const Json* v = models::exact(answer, key);
    return v && v->is_string() && *v == expected;
}

}  // namespace

ReplyIntentService::ReplyIntentService(platform::HttpClientPtr client, SessionLookup session, QString baseUrl)
    : _client(std::move(client)), _session(std::move(session)), _baseUrl(std::move(baseUrl)) {}

void ReplyIntentService::dispose() { _requests->cancel(); }

ReplyReading ReplyIntentService::readingOf(const Json& answer, ReplyIntentKind kind) {
    // A pickup question answered as another kind says nothing about a pickup.
    if (kind == ReplyIntentKind::pickup && !textIs(answer, "kind", "pickup")) return {std::nullopt, true};
    const Json* going = models::exact(answer, "going");
    // All conditions must hold together: with both texts matching and going false the result is
    // {false, true}, but with confidence "medium" the same answer gives {nullopt, true}.
    if (textIs(answer, "source", "claude") && textIs(answer, "confidence", "high") && going && going->is_boolean())
        return {going->get<bool>(), true};
    // Not sure: the word list stands.
    return {std::nullopt, true};
}

QCoro::Task<ReplyReading> ReplyIntentService::read(QString label, ReplyIntentKind kind) {
    // Copied into the coroutine frame before the first wait; after it the body uses only locals
    // and statics, so it does not reach back into the service object.
    const platform::HttpClientPtr client = _client;
    const std::shared_ptr<platform::HttpCancel> requests = _requests;
    const QString base = _baseUrl;
    if (const auto reason = models::replyLabelGuard(label)) {
        qCInfo(lcAssist).noquote() << QStringLiteral("[ReplyIntent] not sent (%1)").arg(*reason);
        co_return ReplyReading{std::nullopt, true};
    }
    StoredSession session;
    if (_session) session = co_await _session();
    // Nothing is posted without a token, and ok stays false so the label is not marked as read.
    if (!session.jwt || session.jwt->isEmpty()) co_return ReplyReading{std::nullopt, false};
    Json body = Json::object();
    body["label"] = models::toUtf8(label.trimmed());
    if (kind == ReplyIntentKind::pickup) body["kind"] = "pickup";
    const QUrl url = accountUrl(base, QString::fromLatin1(kPath));
    const platform::JsonAnswer answer =
        co_await accountRequest(client, QByteArrayLiteral("POST"), url, platform::jsonBytes(body), *session.jwt,
                                session.account, kTimeout, requests);
    if (!answer.reached()) {
        qCInfo(lcAssist).noquote()
            << QStringLiteral("[ReplyIntent] failed (%1)").arg(platform::httpFailureKindName(answer.http.failure));
        co_return ReplyReading{std::nullopt, false};
    }
    if (answer.status() != 200) {
        qCInfo(lcAssist).noquote() << QStringLiteral("[ReplyIntent] HTTP %1").arg(answer.status());
        // The role may not ask: counts as read, so it is not asked again.
        co_return ReplyReading{std::nullopt, answer.status() == 403};
    }
    if (!answer.json || !answer.json->is_object()) co_return ReplyReading{std::nullopt, false};
    co_return readingOf(*answer.json, kind);
}

}  // namespace corvane::services
