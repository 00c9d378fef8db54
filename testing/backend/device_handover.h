// Which login holds a computer. Every push names every computer's id, so naming one proves
// nothing: a computer keeps a key of its own beside its id, shows it at its first sign-in and
// at each one after, and only a sign-in showing that key is the computer itself. Such a sign-in
// always gets the computer, whatever login signs in and whatever became of the former session;
// one that only knows the id neither takes the computer nor changes anything of it, and is told
// the id is taken, so a computer that lost its key signs in again as a new one.
#pragma once

#include "backend/backend_context.h"

namespace corvane::backend {

class DeviceHandover {
public:
    explicit DeviceHandover(BackendContext& context) : _ctx(context) {}

    // The answer a sign-in gets when the id names a computer it cannot show to be: 409 with
    // this error, so the client makes a new id and signs in as a new computer.
    static constexpr const char* idTaken = "device_id_taken";
    // The longest key a computer may show; the application's is 43 characters.
    static constexpr qsizetype maxKeyChars = 256;

    struct SignIn {
        QString email;
        QString accountUid;  // empty: every account of the login
        QString deviceId;
        QString key;  // the computer's own key; empty from clients that keep none
    };
    // A password sign-in at a computer: nullopt when it goes ahead (the computer's row made, or
    // passed to this login with its channels and preferences: the former login's tokens of it
    // end, and every computer of the office is told), else the refusal.
    std::optional<HttpResponse> signIn(const SignIn& in);
    // A token exchange never moves a computer: naming one another login holds is refused.
    std::optional<HttpResponse> exchange(const QString& email, const QString& accountUid, const QString& deviceId);
    // The login signed out on that computer: it holds it no more.
    void release(const QString& email, const QString& accountUid, const QString& deviceId);
    // A row for a computer of `email`, room made as SetupLimits says (and written to the state
    // file); null with the refusal when none may be added.
    Device* addRow(Account& account, const QString& deviceId, const QString& email, bool bound, HttpResponse* refusal);

    // Lets go of the rows not heard from for SetupLimits::forgetUnheardMs (none with a hub link
    // open); how many went.
    int forgetSilent();
    // A new id signing in this soon after its login was shown another key for one of its rows
    // is taken for that computer after a keyring reset.
    static constexpr qint64 replacedWithinMs = 10 * 60 * 1000;

    // Gives a new row of a computer let go of earlier what it had then (its name, channels and
    // preferences); only for a computer that proved itself.
    void restore(Device& row, const Device& remembered) const;

    // Owner 3, admin 2, member 1, no active membership 0.
    static int rank(const Account& account, const QString& email);
    static QString keyHash(const QString& key);

private:
    QList<Account*> accountsOf(const QString& email, const QString& accountUid) const;
    void handOver(Account& account, Device& device, const QString& email);
    // The row of a computer signing in for the first time under this id, with its key's hash.
    Device* addFreshRow(Account& account, const QString& deviceId, const QString& email, const QString& hash,
                        HttpResponse* refusal);
    // The row of that login (of the login holding the most when empty) its computer left behind
    // (see SetupLimits), or -1.
    qsizetype leftBehind(const Account& account, const QString& login) const;
    void letGo(Account& account, const QString& login);

    BackendContext& _ctx;
};

}  // namespace corvane::backend
