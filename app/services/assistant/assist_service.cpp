/*
 * Sends the assistant's three kinds of request and turns the loosely typed JSON replies into plain
 * structs. help() and setupDraft() run the text guard first; all three methods then go through
 * _post, which finds the session, sends, and maps failures to fixed sentences. They hand a failure
 * from _post on unchanged, and otherwise read their own fields from the object it returns. The
 * requests share one cancel object, which dispose() triggers.
 */
#include "services/assistant/assist_service.h"

#include "services/activity/account_request.h"
#include "services/assistant/assist_guard.h"
#include "services/assistant/assist_log.h"

#include <QLoggingCategory>

namespace corvane::services {

namespace {

using models::Json;

QString unavailable() { return QString::fromUtf8(assist_text::kUnavailable); }

std::optional<QString> textIfString(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    return models::toQString(value->get<std::string>());
}

// Integers count as numbers, so 2 gives 2.0, while the text "2" gives the fallback.
double realOr(const Json* value, double fallback) {
    return value && value->is_number() ? value->get<double>() : fallback;
}

Json jsonList(const QStringList& list) {
    // Starts as an array so that an empty list is sent as [] and not as null.
    Json out = Json::array();
    for (const QString& s : list) out.push_back(models::toUtf8(s));
    return out;
}

}  // namespace

AssistService::AssistService(platform::HttpClientPtr client, SessionLookup session, QString baseUrl)
    : _client(std::move(client)), _session(std::move(session)), _baseUrl(std::move(baseUrl)) {}

// Each request carries this same cancel object, so one call reaches them together.
void AssistService::dispose() { _requests->cancel(); }

// [" Lab ", "", 3, "Desk"] gives "Lab" and "Desk": a bad element is dropped without losing the
// rest.
QStringList AssistService::strings(const Json* value) {
    QStringList out;
    if (!value || !value->is_array()) return out;
    for (const Json& e : *value) {
        if (!e.is_string()) continue;
        const QString s = models::toQString(e.get<std::string>()).trimmed();
        if (!s.isEmpty()) out << s;
    }
    return out;
}

QCoro::Task<AssistResult<Json>> AssistService::_post(QString path, Json body, std::chrono::milliseconds timeout) {
    using Result = AssistResult<Json>;
    // Copied before the first suspension: once the session lookup resumes, only these copies are
    // read, since the service's members may be gone by then.
    const platform::HttpClientPtr client = _client;
    const std::shared_ptr<platform::HttpCancel> requests = _requests;
    const QString base = _baseUrl;
    StoredSession session;
    if (_session) session = co_await _session();
    // Without a token nothing is sent.
    if (!session.jwt || session.jwt->isEmpty()) co_return Result::fail(unavailable());
    const QUrl url = accountUrl(base, path);
    const platform::JsonAnswer answer =
        co_await accountRequest(client, QByteArrayLiteral("POST"), url, platform::jsonBytes(body), *session.jwt,
                                session.account, timeout, requests);
    if (!answer.reached()) {
        // Logs the path and the kind of failure, not the question or the token.
        qCInfo(lcAssist).noquote()
            << QStringLiteral("[Assist] %1 failed (%2)").arg(path, platform::httpFailureKindName(answer.http.failure));
        co_return Result::fail(unavailable());
    }
    // These two statuses have their own sentences, so they are tested before the general check for
    // 200.
    if (answer.status() == 429) co_return Result::fail(QString::fromUtf8(assist_text::kTooMany));
    if (answer.status() == 403) co_return Result::fail(QString::fromUtf8(assist_text::kForbidden));
    if (answer.status() != 200 || !answer.json || !answer.json->is_object()) co_return Result::fail(unavailable());
    const Json& value = *answer.json;
    // The server's own refusal also arrives as a 200 with an object. It has to be caught here, or
    // the caller would look for its fields in it and report the wrong sentence.
    if (const Json* source = models::exact(value, "source"); source && source->is_string() && *source == "guard") {
        const QString reason = models::textOf(models::exact(value, "reason"));
        const qint64 maxLength = models::asInt(models::exact(value, "maxLength"), 0);
        // Clamped before narrowing, since int cannot hold every qint64: 5,000,000,000 becomes
        // 1,000,000 and -1 becomes 0. With "too_long" and 600 the user reads "Keep it under 600
        // characters."
        co_return Result::fail(assistGuardMessage(reason, int(std::clamp<qint64>(maxLength, 0, 1'000'000))));
    }
    co_return Result::ok(value);
}

QCoro::Task<AssistResult<HelpAnswer>> AssistService::help(QString question) {
    using Result = AssistResult<HelpAnswer>;
    const QString trimmed = question.trimmed();
    // The trimmed text is both checked and sent, so blanks around the question do not use up the
    // limit.
    if (const auto reason = assistTextGuard(trimmed, kHelpLimit))
        co_return Result::fail(assistGuardMessage(*reason, kHelpLimit));
    Json body = Json::object();
    body["question"] = models::toUtf8(trimmed);
    const QString path = QStringLiteral("/v1/account/help");
    const std::chrono::milliseconds timeout = kHelpTimeout;
    const AssistResult<Json> answer = co_await _post(path, body, timeout);
    if (!answer.value) co_return Result::failFrom(answer);
    const Json* a = models::exact(*answer.value, "answer");
    if (!a || !a->is_object()) co_return Result::fail(unavailable());
    HelpAnswer out;
    const Json* answered = models::exact(*a, "answered");
    // Only a JSON true counts; 1 or "true" leaves it false.
    out.answered = answered && answered->is_boolean() && answered->get<bool>();
    out.steps = strings(models::exact(*a, "steps"));
    if (const Json* guide = models::exact(*a, "guide"); guide && guide->is_object()) {
        out.url = textIfString(models::exact(*guide, "url"));
        out.title = textIfString(models::exact(*guide, "title"));
    }
    out.tab = textIfString(models::exact(*a, "tab"));
    co_return Result::ok(std::move(out));
}

QCoro::Task<AssistResult<SetupDraft>> AssistService::setupDraft(QString text, std::optional<SetupExample> example,
                                                                std::optional<QString> kind, QStringList kinds) {
    using Result = AssistResult<SetupDraft>;
    const QString trimmed = text.trimmed();
    if (const auto reason = assistTextGuard(trimmed, kDraftLimit))
        co_return Result::fail(assistGuardMessage(*reason, kDraftLimit));
    Json body = Json::object();
    body["text"] = models::toUtf8(trimmed);
    // `kind` is sent as null when nothing was chosen, whereas a missing `example` is left out of
    // the body altogether.
    body["kind"] = kind ? Json(models::toUtf8(*kind)) : Json(nullptr);
    body["kinds"] = jsonList(kinds);
    if (example) {
        Json e = Json::object();
        e["who"] = jsonList(example->who);
        e["what"] = jsonList(example->what);
        e["where"] = jsonList(example->where);
        body["example"] = std::move(e);
    }
    const QString path = QStringLiteral("/v1/account/setup-draft");
    const std::chrono::milliseconds timeout = kDraftTimeout;
    const AssistResult<Json> answer = co_await _post(path, body, timeout);
    if (!answer.value) co_return Result::failFrom(answer);
    const Json* draft = models::exact(*answer.value, "draft");
    // The server did answer, so a reply without a draft asks for other wording instead of calling
    // the helper unavailable.
    if (!draft || !draft->is_object()) co_return Result::fail(QString::fromUtf8(assist_text::kNoSetup));
    SetupDraft out;
    out.kind = models::textOf(models::exact(*draft, "kind"));
    // Missing columns come back empty and do not fail the draft.
    out.who = strings(models::exact(*draft, "who"));
    out.what = strings(models::exact(*draft, "what"));
    out.where = strings(models::exact(*draft, "where"));
    co_return Result::ok(std::move(out));
}

QCoro::Task<AssistResult<PlanDraft>> AssistService::floorPlanDraft(QByteArray png, QStringList roomNames) {
    using Result = AssistResult<PlanDraft>;
    Json body = Json::object();
    // JSON holds no raw bytes; base64 turns 3 bytes into 4 characters, so a 3 MB picture travels
    // as 4 MB.
    body["image"] = png.toBase64().toStdString();
    body["type"] = "image/png";
    body["rooms"] = jsonList(roomNames);
    const QString path = QStringLiteral("/v1/account/floor-plan-draft");
    const std::chrono::milliseconds timeout = kPlanTimeout;
    const AssistResult<Json> answer = co_await _post(path, body, timeout);
    if (!answer.value) co_return Result::failFrom(answer);
    PlanDraft out;
    if (const Json* rooms = models::exact(*answer.value, "rooms"); rooms && rooms->is_array()) {
        for (const Json& e : *rooms) {
            if (!e.is_object()) continue;
            const auto name = textIfString(models::exact(e, "name"));
            // A room without a text name is skipped alone; the others are still read.
            if (!name) continue;
            DraftRoom room;
            room.name = *name;
            // The name stands in for a missing label, but an empty label that was sent is kept.
            room.label = textIfString(models::exact(e, "label")).value_or(*name);
            const Json* kind = models::exact(e, "kind");
            room.hall = kind && kind->is_string() && *kind == "hall";
            room.x = realOr(models::exact(e, "x"), 0);
            room.y = realOr(models::exact(e, "y"), 0);
            room.w = realOr(models::exact(e, "w"), 0);
            room.h = realOr(models::exact(e, "h"), 0);
            room.door = textIfString(models::exact(e, "door"));
            const Json* matched = models::exact(e, "matched");
            room.matched = matched && matched->is_boolean() && matched->get<bool>();
            out.rooms << room;
        }
    }
    // Keeps the rule that a PlanDraft has rooms: a missing list, an empty one and one with no
    // named room all end here.
    if (out.rooms.isEmpty()) co_return Result::fail(QString::fromUtf8(assist_text::kNoFloorPlan));
    // The fallback repeats the default in PlanDraft, so the two must change together.
    out.aspect = realOr(models::exact(*answer.value, "aspect"), 1.4);
    co_return Result::ok(std::move(out));
}

}  // namespace corvane::services
