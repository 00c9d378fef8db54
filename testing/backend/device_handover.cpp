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
            // Its own login at it with another key: most likely the computer lost its key and
            // signs in as a new one next (memory only; nothing of the row changes).
            if (!hash.isEmpty() && sameLogin(d->ownerLogin, in.email)) d->otherKeyAt = _ctx.nowMs();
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
        Device* d = addFreshRow(*a, in.deviceId, in.email, hash, &refusal);
        if (!d) return refusal;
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
        _ctx.heard(*a, *d);
    }
    return std::nullopt;
}

Device* DeviceHandover::addFreshRow(Account& account, const QString& deviceId, const QString& email,
                                    const QString& hash, HttpResponse* refusal) {
    const qint64 now = _ctx.nowMs();
    // The row this computer most likely left behind: its login was shown another key for it just now.
    Device* former = nullptr;
    for (Device& d : account.devices)
        if (d.otherKeyAt > 0 && now - d.otherKeyAt <= replacedWithinMs && sameLogin(d.ownerLogin, email) &&
            (!former || d.otherKeyAt > former->otherKeyAt))
            former = &d;
    const QString formerId = former ? former->id : QString();
    const auto markedBefore = former ? std::pair(former->replacedBy, former->replacedAt) : std::pair(QString(), 0LL);
    if (former) {
        // Left behind, so it may go to make room; it is itself again once heard from.
        former->replacedBy = deviceId;
        former->replacedAt = now;
    }
    const auto unmark = [&] {
        if (Device* d = formerId.isEmpty() ? nullptr : account.device(formerId))
            std::tie(d->replacedBy, d->replacedAt) = markedBefore;
    };
    const auto let = std::find_if(account.devicesLetGo.cbegin(), account.devicesLetGo.cend(),
                                  [&](const Device& d) { return d.id.compare(deviceId, Qt::CaseInsensitive) == 0; });
    const bool returning =
        let != account.devicesLetGo.cend() && !let->keyHash.isEmpty() && sameHash(let->keyHash, hash);
    Device* d = addRow(account, deviceId, email, true, refusal);
    if (!d) {
        unmark();
        if (returning)
            qCInfo(lcBackendHandover) << "a computer let go of earlier showed its key again, but its login has no"
                                         " row to spare:"
                                      << deviceId;
        return nullptr;
    }
    const std::optional<Device> remembered = account.takeLetGo(deviceId);
    if (returning && remembered) {
        // Provably the computer whose row went: it gets it back as it was.
        qCInfo(lcBackendHandover) << "a computer let go of earlier showed its key again; its row is back:" << deviceId;
        restore(*d, *remembered);
    }
    d->keyHash = hash;
    if (Device* old = formerId.isEmpty() ? nullptr : account.device(formerId)) {
        old->otherKeyAt = 0;
        qCInfo(lcBackendHandover).noquote()
            << QStringLiteral(
                   "a computer re-registered after losing its key: %1 signs in as %2; the row of %1 is"
                   " stale until it is heard from")
                   .arg(formerId, deviceId);
        _ctx.record([&] { return deviceRecord(account, *old); });
    } else if (!formerId.isEmpty()) {
        qCInfo(lcBackendHandover).noquote()
            << QStringLiteral(
                   "a computer re-registered after losing its key: %1 signs in as %2; the row of %1 was let"
                   " go of to make room")
                   .arg(formerId, deviceId);
    }
    return d;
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
    // A computer itself gets its row in place of one its login's computers left behind (at the
    // account's bound, of the login holding the most); ids a token of no device names only fill
    // their login's own share. No row heard from lately goes: then the newcomer is refused.
    if (bound && account.devicesOf(email) >= limits.maxDevicesPerLogin) letGo(account, email);
    if (bound && account.devices.size() >= limits.maxDevices) letGo(account, QString());
    if (account.devices.size() >= limits.maxDevices) {
        qCInfo(lcBackendHandover) << "refused a new device row: the account's rows were all heard from lately";
        *refusal = HttpResponse::error(413, QStringLiteral("too many devices: at most %1").arg(limits.maxDevices));
        return nullptr;
    }
    if (account.devicesOf(email) >= limits.maxDevicesPerLogin) {
        if (bound) qCInfo(lcBackendHandover) << "refused a new computer: every row of its login was heard from lately";
        *refusal = HttpResponse::error(
            413, QStringLiteral("too many devices of this login: at most %1").arg(limits.maxDevicesPerLogin));
        return nullptr;
    }
    // A row made anew under an id let go of earlier starts afresh unless its computer proves itself.
    if (!bound) account.takeLetGo(deviceId);
    account.devices << account.newDevice(deviceId, email, bound, _ctx.nowMs());
    return &account.devices.last();
}

void DeviceHandover::restore(Device& row, const Device& remembered) const {
    Device back = remembered;
    back.since = row.since;
    back.ownerLogin = row.ownerLogin;
    back.bound = true;
    back.heardAt = row.heardAt;
    back.heardWritten = row.heardWritten;
    back.lastUse = row.lastUse;
    back.replacedBy.clear();
    back.replacedAt = 0;
    back.otherKeyAt = 0;
    row = back;
}

qsizetype DeviceHandover::leftBehind(const Account& account, const QString& login) const {
    const qint64 now = _ctx.nowMs();
    QHash<QString, qsizetype> rows;
    if (login.isEmpty())
        for (const Device& d : account.devices) ++rows[d.ownerLogin.toCaseFolded()];
    // Of the login holding the most, made-up ids first, then the row heard from least recently.
    const auto order = [&](const Device& d) {
        return std::tuple(-rows.value(d.ownerLogin.toCaseFolded()), d.bound, d.heardAt, d.since);
    };
    qsizetype best = -1;
    for (qsizetype i = 0; i < account.devices.size(); ++i) {
        const Device& d = account.devices.at(i);
        if (!login.isEmpty() && !sameLogin(d.ownerLogin, login)) continue;
        if (d.bound && !d.stale(now, _ctx.setupLimits.keepHeardMs)) continue;
        if (_ctx.isLinked(account.uid, d.id)) continue;
        if (best < 0 || order(d) < order(account.devices.at(best))) best = i;
    }
    return best;
}

void DeviceHandover::letGo(Account& account, const QString& login) {
    const qsizetype at = leftBehind(account, login);
    if (at < 0) return;
    const Device& d = account.devices.at(at);
    qCInfo(lcBackendHandover).noquote() << QStringLiteral(
                                               "let go of the row of %1, last heard from %2 h ago, to make room")
                                               .arg(d.id)
                                               .arg((_ctx.nowMs() - d.heardAt) / 3600000);
    const Device gone = account.letGoDevice(at, _ctx.setupLimits.maxDevicesLetGo);
    _ctx.record([&] { return deviceRemovedRecord(account, gone); });
}

int DeviceHandover::forgetSilent() {
    const qint64 now = _ctx.nowMs();
    int forgotten = 0;
    for (Account& account : _ctx.state.accounts) {
        for (qsizetype i = account.devices.size() - 1; i >= 0; --i) {
            const Device& d = account.devices.at(i);
            if (now - d.heardAt < _ctx.setupLimits.forgetUnheardMs || _ctx.isLinked(account.uid, d.id)) continue;
            qCInfo(lcBackendHandover).noquote() << QStringLiteral("let go of the row of %1: not heard from for %2 days")
                                                       .arg(d.id)
                                                       .arg((now - d.heardAt) / 86400000);
            const Device gone = account.letGoDevice(i, _ctx.setupLimits.maxDevicesLetGo);
            _ctx.record([&] { return deviceRemovedRecord(account, gone); });
            ++forgotten;
        }
    }
    return forgotten;
}

}  // namespace corvane::backend
