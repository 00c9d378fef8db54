/*
 * Answers four POST routes by fixed rules: word lists, one pattern and some arithmetic. handle()
 * leaves other requests alone, then settles the caller, the account, the role and the body in that
 * order before it picks a handler. The handlers work from the body alone and change no state. Text
 * that is empty or too long for help or a setup draft gets a normal 200 answer that carries a
 * reason, while a bad image or a missing label gets a 400.
 */
#include "backend/assistant_routes.h"

#include <QRegularExpression>
#include <cmath>

namespace corvane::backend {

namespace {

HttpResponse assistantOk(const Json& body) { return HttpResponse::json(200, dumpJson(body)); }

constexpr int helpLimit = 300;
constexpr int draftLimit = 600;

// Sent with status 200, so a client has to look at "source" to tell a refused text from a real
// answer; "maxLength" gives it the limit to show or apply.
HttpResponse guard(const char* reason, int maxLength) {
    Json j = Json::object();
    j["source"] = "guard";
    j["reason"] = reason;
    j["maxLength"] = maxLength;
    return assistantOk(j);
}

// Nullopt means the text may go on. Callers trim first, so text of blanks alone counts as empty. A
// text of exactly the limit passes: with 300, the 301st UTF-16 unit is the first too many.
std::optional<HttpResponse> textGuard(const QString& text, int limit) {
    if (text.isEmpty()) return guard("empty", limit);
    if (text.size() > limit) return guard("too_long", limit);
    return std::nullopt;
}

struct HelpTopic {
    // Looked for anywhere in the question, also inside longer words, so a stem such as "repl"
    // finds both "reply" and "replies".
    const char* word;
    const char* tab;
    const char* title;
    const char* path;
    QStringList steps;
};

const QList<HelpTopic>& helpTopics() {
    // The order matters, because help() takes the first topic whose word occurs: "a sound for each
    // channel" gets the Channels guide, not Sounds. The list is built once and handed out by
    // reference.
    static const QList<HelpTopic> topics = {
        {"channel",
         "channels",
         "Channels",
         "/help/channels",
         {QStringLiteral("Open Setup."), QStringLiteral("Go to the Channels tab."),
          QStringLiteral("Add a channel and choose who listens to it.")}},
        {"repl",
         "replies",
         "Quick replies",
         "/help/quick-replies",
         {QStringLiteral("Open Setup."), QStringLiteral("Go to the Quick replies tab."),
          QStringLiteral("Type a reply and save.")}},
        {"room",
         "rooms",
         "Rooms and room states",
         "/help/rooms",
         {QStringLiteral("Open Setup."), QStringLiteral("Go to the Rooms tab."),
          QStringLiteral("Add each room and pick its states.")}},
        {"floor",
         "floor",
         "Floor plan",
         "/help/floor-plan",
         {QStringLiteral("Open Setup."), QStringLiteral("Go to the Floor plan tab."),
          QStringLiteral("Draw the rooms or start from a photo.")}},
        {"button",
         "board",
         "Buttons",
         "/help/buttons",
         {QStringLiteral("Open Setup."), QStringLiteral("Go to the Board tab."),
          QStringLiteral("Add buttons to the who, what and where columns.")}},
        {"sound",
         "sounds",
         "Sounds",
         "/help/sounds",
         {QStringLiteral("Open Setup."), QStringLiteral("Go to the Sounds tab."),
          QStringLiteral("Pick a sound for each channel.")}},
    };
    return topics;
}

// Entries are trimmed and blank ones dropped, so a list of blanks comes back empty and the
// callers' defaults take over.
QStringList stringsOf(const Json& obj, const char* key) {
    QStringList out;
    for (const QString& s : textListOf(obj, key))
        if (!s.trimmed().isEmpty()) out << s.trimmed();
    return out;
}

bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace

std::optional<HttpResponse> AssistantRoutes::handle(const HttpRequest& r) {
    static const QStringList paths = {QStringLiteral("/v1/account/help"), QStringLiteral("/v1/account/setup-draft"),
                                      QStringLiteral("/v1/account/floor-plan-draft"),
                                      QStringLiteral("/v1/account/reply-intent")};
    // Nullopt tells the caller that the request is not for these routes; every return after this
    // line is a final answer.
    if (r.method != "POST" || !paths.contains(r.path)) return std::nullopt;
    HttpResponse refusal;
    const auto caller = _ctx.authenticate(r, &refusal);
    if (!caller) return refusal;
    // A missing header becomes an empty id, which lets accountFor fall back to the token's account
    // or the login's only one.
    Account* a = _ctx.accountFor(*caller, QString::fromUtf8(r.header("X-Corv-Account").value_or("")), &refusal);
    if (!a) return refusal;
    // The member is used without a null check, so this must stay after accountFor, which refuses a
    // login that has no membership in the account.
    const QString role = a->member(caller->login->email)->role;
    if (role != u"owner" && role != u"admin") return HttpResponse::error(403, QStringLiteral("owners and admins only"));
    const auto body = jsonObjectBody(r, &refusal);
    if (!body) return refusal;
    if (r.path.endsWith(u"/help")) return help(*body);
    if (r.path.endsWith(u"/setup-draft")) return setupDraft(*body);
    if (r.path.endsWith(u"/floor-plan-draft")) return floorPlanDraft(*body);
    // What is left is the reply-intent path. A path added to the list above also needs its own
    // branch, or it ends up here.
    return replyIntent(*body);
}

HttpResponse AssistantRoutes::help(const Json& body) {
    const QString question = textOf(body, "question").trimmed();
    if (auto refusal = textGuard(question, helpLimit)) return *refusal;
    Json answer = Json::object();
    answer["answered"] = false;
    answer["steps"] = Json::array();
    // When no topic matches, the answer keeps "answered" false and empty steps, and has neither
    // "guide" nor "tab".
    for (const HelpTopic& t : helpTopics()) {
        if (!question.contains(QLatin1String(t.word), Qt::CaseInsensitive)) continue;
        answer["answered"] = true;
        answer["steps"] = jsonList(t.steps);
        answer["guide"] = Json{{"url", std::string("https://corvane.app") + t.path}, {"title", t.title}};
        answer["tab"] = t.tab;
        break;
    }
    Json j = Json::object();
    j["answer"] = answer;
    return assistantOk(j);
}

// Only the places are read from the text. Who and what come from the request's example, and each
// list that is still empty at the end gets its own defaults, so no column of a draft is empty.
HttpResponse AssistantRoutes::setupDraft(const Json& body) {
    const QString text = textOf(body, "text").trimmed();
    if (auto refusal = textGuard(text, draftLimit)) return *refusal;
    QString kind = textOf(body, "kind");
    // value(0) gives an empty string for an empty list, so a request with neither "kind" nor
    // "kinds" gets an empty kind.
    if (kind.isEmpty()) kind = textListOf(body, "kinds").value(0);
    const Json example = body.value("example", Json::object());
    QStringList who = stringsOf(example, "who");
    QStringList what = stringsOf(example, "what");
    QStringList where;
    // One or two digits, with or without a space before them: "room3" and "Exam 12" match, while
    // "room 123" does not, as the number must end at a word boundary.
    static const QRegularExpression rooms(QStringLiteral(R"(\b(room|exam|op|suite|chair)\s*(\d{1,2})\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto it = rooms.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QString word = m.captured(1).toLower();
        // The pattern's first group is never empty, so there is a first letter to raise. With the
        // case and spacing made equal, "ROOM3" and "room 3" both become "Room 3" and the second is
        // dropped.
        word[0] = word[0].toUpper();
        const QString room = word + u' ' + m.captured(2);
        if (!where.contains(room)) where << room;
    }
    // The example's places are used only when the text named none; the two are not mixed.
    if (where.isEmpty()) where = stringsOf(example, "where");
    if (who.isEmpty()) who = {QStringLiteral("Doctor"), QStringLiteral("Nurse"), QStringLiteral("Front Desk")};
    if (what.isEmpty())
        what = {QStringLiteral("Come please"), QStringLiteral("Patient ready"), QStringLiteral("Call holding")};
    if (where.isEmpty()) where = {QStringLiteral("Room 1"), QStringLiteral("Room 2"), QStringLiteral("Front Desk")};
    Json draft = Json::object();
    draft["kind"] = toStd(kind);
    draft["who"] = jsonList(who);
    draft["what"] = jsonList(what);
    draft["where"] = jsonList(where);
    Json j = Json::object();
    j["draft"] = draft;
    return assistantOk(j);
}

HttpResponse AssistantRoutes::floorPlanDraft(const Json& body) {
    const QByteArray png = QByteArray::fromBase64(textOf(body, "image").toLatin1());
    // Only the eight signature bytes are checked. The picture is not read further, as the plan is
    // laid out from the room names alone.
    if (!png.startsWith("\x89PNG\r\n\x1a\n")) return HttpResponse::error(400, QStringLiteral("image is not a PNG"));
    QStringList names = stringsOf(body, "rooms");
    // Taken before the defaults are filled in, so the made-up rooms are marked as not matched.
    const bool matched = !names.isEmpty();
    if (names.isEmpty()) names = {QStringLiteral("Room 1"), QStringLiteral("Room 2"), QStringLiteral("Room 3")};
    // Rooms in a grid along both sides of one hall, in plan units of 0..140 by 0..100.
    const int perSide = static_cast<int>(std::ceil(names.size() / 2.0));
    // There is at least one name by now, so perSide is at least 1. Five names give perSide 3 and a
    // width of about 46.7: three rooms on top, and the last two below at x 0 and 46.7.
    const double w = 140.0 / perSide;
    Json rooms = Json::array();
    for (int i = 0; i < names.size(); ++i) {
        const bool top = i < perSide;
        Json room = Json::object();
        room["name"] = toStd(names[i]);
        room["label"] = toStd(names[i]);
        room["kind"] = "room";
        room["x"] = (top ? i : i - perSide) * w;
        // The rows cover y 0 to 40 and 60 to 100, which leaves 40 to 60 for the hall; each door is
        // on the side facing it.
        room["y"] = top ? 0.0 : 60.0;
        room["w"] = w;
        room["h"] = 40.0;
        room["door"] = top ? "bottom" : "top";
        room["matched"] = matched;
        rooms.push_back(room);
    }
    rooms.push_back(Json{{"name", "Hall"},
                         {"label", "Hall"},
                         {"kind", "hall"},
                         {"x", 0.0},
                         {"y", 40.0},
                         {"w", 140.0},
                         {"h", 20.0},
                         {"door", nullptr},
                         {"matched", false}});
    Json j = Json::object();
    j["rooms"] = rooms;
    // Width over height of the plan, 140 / 100; it has to change along with the units used above.
    j["aspect"] = 1.4;
    return assistantOk(j);
}

HttpResponse AssistantRoutes::replyIntent(const Json& body) {
    const QString label = textOf(body, "label").trimmed();
    if (label.isEmpty()) return HttpResponse::error(400, QStringLiteral("label missing"));
    const bool pickup = textOf(body, "kind") == u"pickup";
    Json j = Json::object();
    if (pickup) {
        // There is no list of refusals for a pickup, so a label without any of these words is a
        // "no" of low confidence.
        const bool yes = containsAny(label, {"pick up", "pickup", "collect", "ready for", "take"});
        j["going"] = yes;
        j["kind"] = "pickup";
        j["confidence"] = yes ? "high" : "low";
    } else {
        // Refusals are looked for first and win: "be there later" holds both "later" and "be
        // there" and gives going false with high confidence. The blank after "not" keeps "note"
        // from matching. A label with neither kind of phrase also gives false, but with low
        // confidence.
        const bool no = containsAny(label, {"can't", "cannot", "not ", "busy", "later", "someone else"});
        const bool yes =
            !no && containsAny(label, {"on my way", "omw", "coming", "be there", "heading", "en route", "on it"});
        j["going"] = yes;
        j["kind"] = "going";
        j["confidence"] = yes || no ? "high" : "low";
    }
    // The client takes only this source's confident answers.
    j["source"] = "claude";
    return assistantOk(j);
}

}  // namespace corvane::backend
