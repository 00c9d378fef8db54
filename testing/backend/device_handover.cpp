#include "backend/device_handover.h"

#include "backend/command_handler.h"
#include "backend/state_records.h"

#include <QCryptographicHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBackendHandover, "corvane.backend.handover")

namespace corvane::backend {

namespace {

bool sameLogin(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool sameHash(const QString& a, const QString& b) {
    const QByteArray x = a.toLatin1(), y = b.toLatin1();
    unsigned char diff = x.size() == y.size() ? 0 : 1;
    for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

HttpResponse heldByAnother() { return HttpResponse::error(403, QStringLiteral("the device belongs to another login")); }

}  // namespace

int DeviceHandover::rank(const Account& account, const QString& email) {
    const Membership* m = account.member(email);
    if (!m || m->status == u"removed") return 0;
    if (m->role == u"owner") return 3;
    if (m->role == u"admin") return 2;
    return 1;
}

QString DeviceHandover::keyHash(const QString& key) {
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QList<Account*> DeviceHandover::accountsOf(const QString& email, const QString& accountUid) const {
    if (accountUid.isEmpty()) return _ctx.state.accountsOf(email);
    Account* a = _ctx.state.membership(email, accountUid) ? _ctx.state.account(accountUid) : nullptr;
    return a ? QList<Account*>{a} : QList<Account*>{};
}

std::optional<HttpResponse> DeviceHandover::signIn(const SignIn& in) {
    if (in.deviceId.isEmpty()) return std::nullopt;
    const QString hash = in.key.isEmpty() ? QString() : keyHash(in.key);
    // Decided for every account before anything changes: a refusal leaves all as it was.
    QList<Account*> fresh;
    QList<std::pair<Account*, Device*>> taken;
    for (Account* a : accountsOf(in.email, in.accountUid)) {
        Device* d = a->device(in.deviceId);
        if (!d) {
            if (!hash.isEmpty()) fresh << a;
            continue;
        }
        if (!d->keyHash.isEmpty()) {
            // The computer itself, whoever signs in at it; a client keeping no key may still sign
            // in at a computer its login holds, as it always could.
            const bool itself = !hash.isEmpty() && sameHash(hash, d->keyHash);
            if (itself || (hash.isEmpty() && sameLogin(d->ownerLogin, in.email))) {
                taken << std::pair{a, d};
                continue;
            }
            qCInfo(lcBackendHandover) << "a sign-in named a computer it could not show to be";
            return HttpResponse::error(409, QString::fromLatin1(idTaken));
        }
        // No computer showed a key here (an older state file, a row a command made): its holder,
        // a login of a higher role or anyone once it was let go may take it, and the key
        // shown now is the computer's from then on.
        if (d->ownerLogin.isEmpty() || sameLogin(d->ownerLogin, in.email) ||
            rank(*a, in.email) > rank(*a, d->ownerLogin)) {
            taken << std::pair{a, d};
            continue;
        }
        qCInfo(lcBackendHandover) << "refused a sign-in on a device of another login";
        if (!hash.isEmpty()) return HttpResponse::error(409, QString::fromLatin1(idTaken));
        return heldByAnother();
    }
    for (Account* a : fresh) {
        HttpResponse refusal;
        Device* d = addRow(*a, in.deviceId, in.email, true, &refusal);
        if (!d) return refusal;
        d->keyHash = hash;
        _ctx.record([&] { return deviceRecord(*a, *d); });
    }
    for (const auto& [account, device] : taken) {
        Device* d = device;
        Account* a = account;
        const bool keyed = d->keyHash.isEmpty() && !hash.isEmpty();
        if (keyed) d->keyHash = hash;
        d->bound = d->bound || !hash.isEmpty();
        if (!sameLogin(d->ownerLogin, in.email))
            handOver(*a, *d, in.email);
        else if (keyed)
            _ctx.record([&] { return deviceRecord(*a, *d); });
    }
    return std::nullopt;
}

void DeviceHandover::handOver(Account& account, Device& device, const QString& email) {
    qCInfo(lcBackendHandover) << "a device changed hands in account" << account.uid;
    const QString former = device.ownerLogin;
    device.ownerLogin = email;
    _ctx.record([&] { return deviceRecord(account, device); });
    // Every computer of the office learns who holds it now; the one sitting at it keeps its
    // channels and preferences.
    _ctx.pushToAccount(account.uid, CommandHandler::deviceMessage("NotifyDeviceSignedIn", account, device));
    if (former.isEmpty()) return;
    // The former login's session there ends: its refreshes fail, its hub link closes, and its
    // commands and negotiations naming the computer are refused.
    _ctx.tokens.revokeDevice(former, device.id);
    _ctx.hub.closeDevice(account.uid, device.id, former,
                         QStringLiteral("The computer was signed in with another login."));
}

std::optional<HttpResponse> DeviceHandover::exchange(const QString& email, const QString& accountUid,
                                                     const QString& deviceId) {
    if (deviceId.isEmpty()) return std::nullopt;
    // A token proves no presence at a computer: it never takes one it does not hold.
    for (Account* a : accountsOf(email, accountUid)) {
        const Device* d = a->device(deviceId);
        if (d && !sameLogin(d->ownerLogin, email)) {
            qCInfo(lcBackendHandover) << "refused an exchange onto a device the login does not hold";
            return heldByAnother();
        }
    }
    return std::nullopt;
}

void DeviceHandover::release(const QString& email, const QString& accountUid, const QString& deviceId) {
    if (deviceId.isEmpty()) return;
    for (Account* a : accountsOf(email, accountUid)) {
        Device* d = a->device(deviceId);
        if (!d || !sameLogin(d->ownerLogin, email)) continue;
        d->ownerLogin.clear();
        _ctx.record([&] { return deviceRecord(*a, *d); });
    }
}

Device* DeviceHandover::addRow(Account& account, const QString& deviceId, const QString& email, bool bound,
                               HttpResponse* refusal) {
    const SetupLimits& limits = _ctx.setupLimits;
    const auto letGo = [&](const QString& login) {
        const QString gone = account.dropNewestDevice(login);
        if (!gone.isEmpty()) _ctx.record([&] { return deviceRemovedRecord(account, gone); });
    };
    // A computer itself always gets its row: in place of its login's row made latest (made-up ids
    // first), at the account's bound of the login holding the most. Ids a token of no device
    // names only fill their login's own share.
    if (bound && account.devicesOf(email) >= limits.maxDevicesPerLogin) letGo(email);
    if (bound && account.devices.size() >= limits.maxDevices) letGo(QString());
    if (account.devices.size() >= limits.maxDevices) {
        *refusal = HttpResponse::error(413, QStringLiteral("too many devices: at most %1").arg(limits.maxDevices));
        return nullptr;
    }
    if (account.devicesOf(email) >= limits.maxDevicesPerLogin) {
        *refusal = HttpResponse::error(
            413, QStringLiteral("too many devices of this login: at most %1").arg(limits.maxDevicesPerLogin));
        return nullptr;
    }
    account.devices << account.newDevice(deviceId, email, bound);
    return &account.devices.last();
}

}  // namespace corvane::backend
