/*
 * The checks that routes run before their own work: who calls, for which account, and with what
 * body. On failure each fills `refusal` and returns nothing; on success it leaves `refusal`
 * untouched, so callers must test the result and not the refusal. accountFor uses the login that
 * authenticate found, so it comes second.
 */
#include "backend/backend_context.h"

#include "backend/state_records.h"

#include <QCryptographicHash>

namespace corvane::backend {

std::optional<Caller> BackendContext::authenticate(const HttpRequest& request, HttpResponse* refusal) const {
    const QString token = request.bearer();
    if (token.isEmpty()) {
        *refusal = HttpResponse::error(401, QStringLiteral("missing bearer token"));
        return std::nullopt;
    }
    QString why;
    auto claims = tokens.verify(token, &why);
    if (!claims) {
        *refusal = HttpResponse::error(401, why);
        return std::nullopt;
    }
    // A valid token is not enough: its login must still be in the state.
    Login* login = state.login(claims->email);
    if (!login) {
        *refusal = HttpResponse::error(401, QStringLiteral("unknown login"));
        return std::nullopt;
    }
    // A token of its own is its computer speaking.
    if (!claims->deviceId.isEmpty()) heard(login->email, claims->accountUid, claims->deviceId);
    return Caller{*claims, login};
}

void BackendContext::heard(Account& account, Device& device) const {
    const qint64 at = nowMs();
    // heardAt only moves forward; a clock set back changes nothing until it has caught up.
    if (at <= device.heardAt) return;
    device.heardAt = at;
    // heardAt is current in memory on each call, but a record is made only once heardWriteMs has
    // passed since the last one, so frequent requests do not each cause a write.
    if (at - device.heardWritten < Device::heardWriteMs) return;
    device.heardWritten = at;
    record([&] { return deviceRecord(account, device); });
}

void BackendContext::heard(const QString& email, const QString& accountUid, const QString& deviceId) const {
    // The account of the token may be gone, which puts a null in the list; the loop skips it.
    const QList<Account*> accounts =
        accountUid.isEmpty() ? state.accountsOf(email) : QList<Account*>{state.account(accountUid)};
    for (Account* a : accounts) {
        Device* d = a ? a->device(deviceId) : nullptr;
        // Only the login holding it speaks for it.
        if (d && d->ownerLogin.compare(email, Qt::CaseInsensitive) == 0) heard(*a, *d);
    }
}

Account* BackendContext::accountFor(const Caller& caller, const QString& requested, HttpResponse* refusal) const {
    QString uid = requested.trimmed();
    if (uid.isEmpty()) uid = caller.claims.accountUid;
    if (uid.isEmpty()) {
        const auto mine = state.accountsOf(caller.login->email);
        // A login with several accounts is not guessed for: uid stays empty and the request is
        // refused.
        if (mine.size() == 1) uid = mine.first()->uid;
    }
    if (uid.isEmpty()) {
        *refusal = HttpResponse::error(400, QStringLiteral("no account given"));
        return nullptr;
    }
    // Checked wherever the id came from, the token's own included.
    if (!state.membership(caller.login->email, uid)) {
        *refusal = HttpResponse::error(403, QStringLiteral("not a member of this account"));
        return nullptr;
    }
    return state.account(uid);
}

QString deviceSelfHash(const QString& deviceId, const QString& accountId, const QString& tenant) {
    // The order and the dots are part of what is hashed, so changing either gives every device a
    // new hash.
    const QByteArray key = (deviceId + u'.' + accountId + u'.' + tenant).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex());
}

std::optional<Json> jsonObjectBody(const HttpRequest& request, HttpResponse* refusal) {
    // Not const: the value is moved out, never copied.
    auto body = parseJson(request.body);
    if (!body) {
        *refusal = HttpResponse::error(400, QStringLiteral("body is not JSON"));
        return std::nullopt;
    }
    if (!body->is_object()) {
        *refusal = HttpResponse::error(400, QStringLiteral("body is not a JSON object"));
        return std::nullopt;
    }
    return body;
}

}  // namespace corvane::backend
