/*
 * Answers the backend's account requests: signing in, renewing, exchanging and revoking tokens,
 * describing accounts, taking heartbeats and activity uploads, and giving out the LAN key.
 * handle() picks a handler by method and path and passes other requests on to three further route
 * classes. A handler that acts for a signed-in caller authenticates first and, where it needs one
 * account, resolves it from the X-Corv-Account header. A helper that fails fills the refusal,
 * which the handler returns as it stands. Logins, accounts, tokens and limits are reached through
 * the context; only the heartbeats are kept here.
 */
#include "backend/account_routes.h"

#include "backend/activity_routes.h"
#include "backend/assistant_routes.h"
#include "backend/device_handover.h"
#include "backend/device_list_route.h"
#include "backend/state_records.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBackendAccount, "corvane.backend.account")

namespace corvane::backend {

namespace {

HttpResponse ok(const Json& body) { return HttpResponse::json(200, dumpJson(body)); }

// Activity uploads hold at most 200 events; anything far beyond is not our client.
constexpr size_t maxActivityEvents = 500;
// The application's device hash is 64 hexadecimal digits.
constexpr qsizetype maxDeviceHashChars = 128;

// Gathers the differing bits in diff instead of returning at the first mismatch, so the time taken
// does not tell how many leading bytes matched. Unequal lengths start diff at 1, which no later OR
// can clear, and the loop stops at the shorter length, so neither array is read past its end.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

// Paths are compared whole, so /v1/account does not swallow /v1/account/lan-key and the order of
// these tests does not matter. nullopt means that no route class knew the request either.
std::optional<HttpResponse> AccountRoutes::handle(const HttpRequest& r) {
    const QString& p = r.path;
    const bool post = r.method == "POST";
    const bool get = r.method == "GET";
    if (post && p == u"/v1/login") return login(r);
    if (post && p == u"/api/v1/authentication/signin") return brokerSignIn(r);
    if (get && p == u"/v1/account") return account(r);
    if (get && p == u"/v1/me/accounts") return myAccounts(r);
    if (post && p == u"/v1/token/refresh") return refresh(r);
    if (post && p == u"/v1/token/exchange") return exchange(r);
    if (post && p == u"/v1/token/revoke") return revoke(r);
    if (post && p == u"/v1/device/heartbeat") return heartbeat(r);
    if (post && p == u"/v1/device/activity") return deviceActivity(r);
    if (get && p == u"/v1/account/lan-key") return lanKey(r);
    // The route object lives for this one call; what must outlast a request, such as a written
    // summary, is kept in the account behind _ctx.
    if (auto answer = ActivityRoutes(_ctx).handle(r)) return answer;
    if (auto answer = DeviceListRoute(_ctx).handle(r)) return answer;
    if (auto answer = AssistantRoutes(_ctx).handle(r)) return answer;
    return std::nullopt;
}

// The emptiness test has to stay in front: an empty configured password and an empty given one
// would compare equal.
bool AccountRoutes::passwordMatches(const Login& login, const QString& given) const {
    // A login without a configured password cannot sign in.
    return !login.password.isEmpty() && constantTimeEqual(login.password.toUtf8(), given.toUtf8());
}

// Used by refresh() and exchange(), which always give out both tokens. The device id goes into
// both, so the binding to the device survives later renewals.
Json AccountRoutes::tokenPair(const QString& email, const QString& accountUid, const QString& deviceId) {
    Json j = Json::object();
    j["accessToken"] =
        toStd(_ctx.tokens.issueAccess(email, accountUid, _ctx.accountBase(), std::nullopt, false, deviceId));
    j["refreshToken"] = toStd(_ctx.tokens.issueRefresh({email, accountUid, deviceId}));
    return j;
}

// No token is issued until the whole chain has passed: readable body, password (401), at least one
// account (403), lengths (400) and last the device handover, which can still refuse.
HttpResponse AccountRoutes::login(const HttpRequest& r) {
    HttpResponse refusal;
    const auto body = jsonObjectBody(r, &refusal);
    if (!body) return refusal;
    Login* login = _ctx.state.login(textOf(*body, "email"));
    // An unknown e-mail and a wrong password get the same answer and the same log line, so neither
    // tells which of the two it was.
    if (!login || !passwordMatches(*login, textOf(*body, "password"))) {
        qCInfo(lcBackendAccount) << "login refused";
        return HttpResponse::error(401, QStringLiteral("invalid_credentials"));
    }
    const auto accounts = _ctx.state.accountsOf(login->email);
    if (accounts.isEmpty()) return HttpResponse::error(403, QStringLiteral("no_account"));
    // The tokens belong to the device that signed in: its commands may name no other.
    const QString deviceId = textOf(*body, "deviceId");
    // Bounded before the id is passed to the handover and written into the tokens; an id of
    // exactly maxIdChars is still accepted.
    if (deviceId.size() > _ctx.setupLimits.maxIdChars)
        return HttpResponse::error(400, QStringLiteral("deviceId too long"));
    const QString key = textOf(*body, "deviceSecret");
    if (key.size() > DeviceHandover::maxKeyChars)
        return HttpResponse::error(400, QStringLiteral("deviceSecret too long"));
    // A login of several accounts names none; the client lets the user choose.
    const Account* only = accounts.size() == 1 ? accounts.first() : nullptr;
    const QString uid = only ? only->uid : QString();
    // The password was typed at the computer that shows its key: it gets the computer.
    if (auto refusal = DeviceHandover(_ctx).signIn({login->email, uid, deviceId, key})) return *refusal;
    Json j = Json::object();
    j["accessToken"] =
        toStd(_ctx.tokens.issueAccess(login->email, uid, _ctx.accountBase(), std::nullopt, false, deviceId));
    j["accountUid"] = toStd(uid);
    j["email"] = toStd(login->email);
    // With one account the answer carries its uid and the login's role in it; with two, accountUid
    // is empty and role is absent. member() is dereferenced directly, which relies on accountsOf()
    // returning only accounts that list this e-mail.
    if (only) j["role"] = toStd(only->member(login->email)->role);
    // A client that does not ask for "refreshable" gets the access token alone.
    if (boolOf(*body, "refreshable"))
        j["refreshToken"] = toStd(_ctx.tokens.issueRefresh({login->email, uid, deviceId}));
    return ok(j);
}

// Speaks a different dialect from login(): capitalised keys, a refusal in plain text, and an
// answer of item1 and item2. Its token is issued under the broker's issuer, names no device and
// comes without a refresh token.
HttpResponse AccountRoutes::brokerSignIn(const HttpRequest& r) {
    HttpResponse refusal;
    const auto body = jsonObjectBody(r, &refusal);
    if (!body) return refusal;
    Login* login = _ctx.state.login(textOf(*body, "Email"));
    if (!login || !passwordMatches(*login, textOf(*body, "Password")))
        return HttpResponse::text(401, "Invalid e-mail or password.");
    const auto accounts = _ctx.state.accountsOf(login->email);
    // With several accounts the first is taken, where login() would name none. A login without an
    // account still signs in here, with an empty item1.
    const QString uid = accounts.isEmpty() ? QString() : accounts.first()->uid;
    Json j = Json::object();
    j["item1"] = toStd(uid);
    j["item2"] = toStd(_ctx.tokens.issueAccess(login->email, uid, _ctx.brokerIssuer()));
    return ok(j);
}

HttpResponse AccountRoutes::account(const HttpRequest& r) {
    HttpResponse refusal;
    const auto caller = _ctx.authenticate(r, &refusal);
    if (!caller) return refusal;
    // A missing header is passed on as an empty string, which leaves it to accountFor() to choose
    // an account or fill the refusal.
    Account* a = _ctx.accountFor(*caller, QString::fromUtf8(r.header("X-Corv-Account").value_or("")), &refusal);
    if (!a) return refusal;
    const Membership* me = a->member(caller->login->email);
    Json meJson = Json::object();
    meJson["email"] = toStd(caller->login->email);
    meJson["name"] = toStd(caller->login->name);
    meJson["role"] = toStd(me->role);
    Json owner = Json::object();
    const QString ownerEmail = a->ownerEmail();
    const Login* ownerLogin = _ctx.state.login(ownerEmail);
    owner["email"] = toStd(ownerEmail);
    // When no login is found for the owner's e-mail, the name is sent empty, so the key is present
    // either way.
    owner["name"] = ownerLogin ? toStd(ownerLogin->name) : std::string();
    Json j = Json::object();
    j["accountUid"] = toStd(a->uid);
    j["name"] = toStd(a->name);
    j["me"] = meJson;
    j["owner"] = owner;
    return ok(j);
}

// Goes by the memberships in the state and not by the account in the token, so a caller whose
// token names no account still gets the list to choose from. Memberships are listed whatever their
// status, and a caller with none gets an empty array.
HttpResponse AccountRoutes::myAccounts(const HttpRequest& r) {
    HttpResponse refusal;
    const auto caller = _ctx.authenticate(r, &refusal);
    if (!caller) return refusal;
    Json list = Json::array();
    for (const Account& a : _ctx.state.accounts) {
        const Membership* m = a.member(caller->login->email);
        if (!m) continue;
        Json e = Json::object();
        e["uid"] = toStd(a.uid);
        e["role"] = toStd(m->role);
        e["status"] = toStd(m->status);
        list.push_back(e);
    }
    Json j = Json::object();
    j["accounts"] = list;
    return ok(j);
}

HttpResponse AccountRoutes::refresh(const HttpRequest& r) {
    HttpResponse refusal;
    const auto body = jsonObjectBody(r, &refusal);
    if (!body) return refusal;
    // Refresh tokens rotate: the one presented is spent.
    const auto grant = _ctx.tokens.redeemRefresh(textOf(*body, "refreshToken"));
    // The token is spent before the login is looked up, so when the login no longer exists the
    // client gets 401 and cannot present the same token again.
    if (!grant || !_ctx.state.login(grant->email))
        return HttpResponse::error(401, QStringLiteral("invalid_refresh_token"));
    // E-mail, account and device come from the spent token, not from the body, so a renewal cannot
    // move a session to another account or device.
    return ok(tokenPair(grant->email, grant->accountUid, grant->deviceId));
}

// Turns the caller's access token into a full pair. Login and account come from that token; the
// body can at most supply the device.
HttpResponse AccountRoutes::exchange(const HttpRequest& r) {
    HttpResponse refusal;
    const auto caller = _ctx.authenticate(r, &refusal);
    if (!caller) return refusal;
    const auto body = parseJson(r.body);
    if (!body) return HttpResponse::error(400, QStringLiteral("body is not JSON"));
    // A token already bound to a device keeps it; an unbound one takes the device it names.
    QString deviceId = caller->claims.deviceId;
    // A token bound to device A stays with A even if the body names B.
    if (deviceId.isEmpty()) deviceId = textOf(*body, "deviceId");
    if (deviceId.size() > _ctx.setupLimits.maxIdChars)
        return HttpResponse::error(400, QStringLiteral("deviceId too long"));
    // The handover comes before tokenPair(), so a refusal here means no new tokens were issued.
    if (auto refusal = DeviceHandover(_ctx).exchange(caller->login->email, caller->claims.accountUid, deviceId))
        return *refusal;
    return ok(tokenPair(caller->login->email, caller->claims.accountUid, deviceId));
}

// Needs no access token, just the refresh token, and answers 200 even when that token is unknown,
// so signing out twice succeeds. The token must be revoked before hasRefresh() is asked, or the
// session being ended would itself count as a remaining one and the computer would not be
// released.
HttpResponse AccountRoutes::revoke(const HttpRequest& r) {
    HttpResponse refusal;
    const auto body = jsonObjectBody(r, &refusal);
    if (!body) return refusal;
    // Signing out lets the computer go: the next login to sign in there takes it. A revoke that
    // comes after the login signed in there again (it is not awaited) ends only its own session.
    if (const auto grant = _ctx.tokens.revokeRefresh(textOf(*body, "refreshToken")))
        if (!_ctx.tokens.hasRefresh(grant->email, grant->deviceId))
            DeviceHandover(_ctx).release(grant->email, grant->accountUid, grant->deviceId);
    return ok(Json::object());
}

HttpResponse AccountRoutes::heartbeat(const HttpRequest& r) {
    HttpResponse refusal;
    const auto caller = _ctx.authenticate(r, &refusal);
    if (!caller) return refusal;
    const Account* a = _ctx.accountFor(*caller, QString::fromUtf8(r.header("X-Corv-Account").value_or("")), &refusal);
    if (!a) return refusal;
    // Checked before parsing, so an oversized body costs no parsing; one of exactly maxBytes
    // passes.
    if (r.body.size() > _ctx.heartbeatLimits.maxBytes)
        return HttpResponse::error(
            413, QStringLiteral("heartbeat too large: at most %1 bytes").arg(_ctx.heartbeatLimits.maxBytes));
    const auto body = jsonObjectBody(r, &refusal);
    if (!body) return refusal;
    const QString hash = textOf(*body, "deviceHash");
    if (hash.isEmpty()) return HttpResponse::error(400, QStringLiteral("deviceHash missing"));
    // The time passed along is the backend's own clock, not one from the body.
    _heartbeats.record(a->uid, hash, *body, _ctx.heartbeatLimits, QDateTime::currentMSecsSinceEpoch());
    Json j = Json::object();
    // Without a configured update the key is absent; with one that sets neither version, "update"
    // is an empty object.
    if (const auto& u = _ctx.state.update) {
        Json update = Json::object();
        if (!u->latest.isEmpty()) update["latest"] = toStd(u->latest);
        if (!u->minimum.isEmpty()) update["minimum"] = toStd(u->minimum);
        j["update"] = update;
    }
    return ok(j);
}

// An unreadable or refused event does not fail the upload: it is skipped, and "accepted" comes out
// lower than the number sent.
HttpResponse AccountRoutes::deviceActivity(const HttpRequest& r) {
    HttpResponse refusal;
    const auto caller = _ctx.authenticate(r, &refusal);
    if (!caller) return refusal;
    Account* a = _ctx.accountFor(*caller, QString::fromUtf8(r.header("X-Corv-Account").value_or("")), &refusal);
    if (!a) return refusal;
    const auto body = jsonObjectBody(r, &refusal);
    if (!body) return refusal;
    if (!body->contains("events") || !(*body)["events"].is_array())
        return HttpResponse::error(400, QStringLiteral("events missing"));
    const Json& events = (*body)["events"];
    // Refused as a whole before the first event is stored, so this limit cannot leave a batch half
    // taken.
    if (events.size() > maxActivityEvents) return HttpResponse::error(400, QStringLiteral("too many events"));
    const QString device = textOf(*body, "deviceHash");
    if (device.size() > maxDeviceHashChars) return HttpResponse::error(400, QStringLiteral("deviceHash too long"));
    // Events beyond the bounds are answered 200 but not kept: sent again they would be refused again.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<ActivityEvent> kept;
    // Computers sharing a login upload apart: each is counted, and bounded, as the device its token belongs to.
    QString uploader = caller->login->email;
    // For login L and device d1 the uploader is "L#d1". ActivityStore::loginOf() takes the two
    // apart again at the "#", so the separator must stay the same in both places.
    if (!caller->claims.deviceId.isEmpty()) uploader += u'#' + caller->claims.deviceId;
    for (const auto& e : events) {
        auto event = ActivityEvent::fromJson(e, device, uploader);
        if (!event) continue;
        // add() is given the event by move, so the copy for the record has to be made first.
        ActivityEvent copy = *event;
        if (a->activity.add(std::move(*event), _ctx.activityLimits, now)) kept << std::move(copy);
    }
    // One record covers the whole upload, and an upload of which nothing was kept writes none.
    if (!kept.isEmpty()) _ctx.record([&] { return activityRecord(*a, kept); });
    Json j = Json::object();
    // Counts events kept at the moment they were added; a later one of the same upload may since
    // have pushed out an earlier one.
    j["accepted"] = kept.size();
    return ok(j);
}

HttpResponse AccountRoutes::lanKey(const HttpRequest& r) {
    HttpResponse refusal;
    const auto caller = _ctx.authenticate(r, &refusal);
    if (!caller) return refusal;
    Account* a = _ctx.accountFor(*caller, QString::fromUtf8(r.header("X-Corv-Account").value_or("")), &refusal);
    if (!a) return refusal;
    Json j = Json::object();
    j["keyId"] = a->lanKey.keyId;
    // The key is raw bytes, which a JSON string cannot carry as they are, hence Base64.
    j["key"] = a->lanKey.key.toBase64().toStdString();
    return ok(j);
}

}  // namespace corvane::backend
