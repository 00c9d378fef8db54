#include "backend/device_handover.h"

#include "backend/command_handler.h"
#include "backend/state_records.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBackendHandover, "corvane.backend.handover")

namespace corvane::backend {

namespace {

bool sameLogin(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

int DeviceHandover::rank(const Account& account, const QString& email) {
    const Membership* m = account.member(email);
    if (!m || m->status == u"removed") return 0;
    if (m->role == u"owner") return 3;
    if (m->role == u"admin") return 2;
    return 1;
}

QList<Account*> DeviceHandover::accountsOf(const QString& email, const QString& accountUid) const {
    if (accountUid.isEmpty()) return _ctx.state.accountsOf(email);
    Account* a = _ctx.state.membership(email, accountUid) ? _ctx.state.account(accountUid) : nullptr;
    return a ? QList<Account*>{a} : QList<Account*>{};
}

std::optional<HttpResponse> DeviceHandover::claim(const QString& email, const QString& accountUid,
                                                  const QString& deviceId, bool mayTakeOver) {
    if (deviceId.isEmpty()) return std::nullopt;
    QList<std::pair<Account*, Device*>> handed;
    for (Account* a : accountsOf(email, accountUid)) {
        Device* d = a->device(deviceId);
        if (!d || sameLogin(d->ownerLogin, email)) continue;
        if (!d->ownerLogin.isEmpty() && (!mayTakeOver || rank(*a, email) <= rank(*a, d->ownerLogin))) {
            qCInfo(lcBackendHandover) << "refused a sign-in on a device of another login";
            return HttpResponse::error(403, QStringLiteral("the device belongs to another login"));
        }
        handed << std::pair{a, d};
    }
    for (const auto& [account, device] : handed) {
        Account* a = account;
        Device* d = device;
        qCInfo(lcBackendHandover) << "a device changed hands in account" << a->uid;
        // One let go is taken as well: every computer of the office learns who holds it now.
        d->ownerLogin = email;
        _ctx.record([&] { return deviceRecord(*a, *d); });
        _ctx.pushToAccount(a->uid, CommandHandler::deviceMessage("NotifyDeviceSignedIn", *a, *d));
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

}  // namespace corvane::backend
