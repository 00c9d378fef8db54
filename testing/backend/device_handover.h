// Which login holds a computer. A sign-in names the computer it happens on, and the ids
// of every computer are in every push, so naming one proves nothing: a computer changes
// hands only when its holder let it go (signed out there) or to a login of a higher role
// (the owner signs in on the front desk's computer). Anything else is refused.
#pragma once

#include "backend/backend_context.h"

namespace corvane::backend {

class DeviceHandover {
public:
    explicit DeviceHandover(BackendContext& context) : _ctx(context) {}

    // Whether `email` may sign in as `deviceId` in its accounts (the one given, else all of
    // the login's). With `mayTakeOver` (a password sign-in) a computer held by a login of a
    // lower role passes to this one, and every computer of the office is told; a token
    // exchange never moves a computer. nullopt when allowed, else the refusal.
    std::optional<HttpResponse> claim(const QString& email, const QString& accountUid, const QString& deviceId,
                                      bool mayTakeOver);
    // The login signed out on that computer: any login may take it now.
    void release(const QString& email, const QString& accountUid, const QString& deviceId);

    // Owner 3, admin 2, member 1, no active membership 0.
    static int rank(const Account& account, const QString& email);

private:
    QList<Account*> accountsOf(const QString& email, const QString& accountUid) const;

    BackendContext& _ctx;
};

}  // namespace corvane::backend
