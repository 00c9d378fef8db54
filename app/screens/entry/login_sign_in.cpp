// The steps of a sign-in that need no screen.

#include "screens/entry/login_sign_in.h"

#include "platform/connect_failure.h"
#include "platform/preferences/preference_store.h"
#include "platform/unawaited_task.h"
#include "screens/entry_log.h"
#include "services/auth/account_service.h"
#include "services/auth/token_refresher.h"
#include "services/auth/token_store.h"
#include "services/device/device_store.h"
#include "services/lan/lan_key_provisioner.h"
#include "services/lan/lan_key_store.h"
#include "services/lan/lan_shared_ring.h"

#include <QLoggingCategory>

namespace corvane::screens {

// Rethrows the failure so that the catch list can sort it by type. The first handler that fits
// wins, so the named types must stand before std::exception: a NoAccountException derives from it
// and would otherwise be logged as "exception". What is not a std::exception ends as "unknown".
// The pointer must hold an exception, since rethrowing a null one is undefined.
QString signInFailureType(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const services::AuthException&) {
        return QStringLiteral("AuthException");
    } catch (const NoAccountException&) {
        return QStringLiteral("NoAccount");
    } catch (const services::SignInRefusedException&) {
        return QStringLiteral("SignInRefused");
    } catch (const services::DeviceIdTakenException&) {
        return QStringLiteral("DeviceIdTaken");
    } catch (const platform::NetworkFailureException&) {
        return QStringLiteral("NetworkFailureException");
    } catch (const platform::HttpStatusException&) {
        return QStringLiteral("HttpStatusException");
    } catch (const std::exception&) {
        return QStringLiteral("exception");
    } catch (...) {
    }
    return QStringLiteral("unknown");
}

QString signInFailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

// The weak pointers turn null when their object is destroyed, so this catches a quit during a
// wait. The credential store is a plain pointer: its test only finds one that was never set. The
// refresher is left out because a sign-in can go on without it.
void requireSignInStores(const LoginScreenDeps& deps) {
    if (!deps.prefs || !deps.credentials || !deps.account || !deps.lanRing)
        throw std::runtime_error("sign-in services gone");
}

services::DeviceStore signInDeviceStore(const LoginScreenDeps& deps) {
    requireSignInStores(deps);
    return services::DeviceStore(*deps.prefs);
}

// The arguments are taken by value so that the coroutine's own copies outlast its waits. The steps
// run in order, and a throw skips the rest without undoing what was already stored.
QCoro::Task<void> storeSignedInSession(LoginScreenDeps deps, LoginSignedIn in, std::optional<QString> chosen) {
    const services::SignInResult& result = in.result;
    requireSignInStores(deps);
    services::TokenStore tokens(*deps.credentials, *deps.prefs);
    const services::TokenStatus stored = co_await tokens.setSession(result.jwt, result.refreshToken);
    requireSignIn(stored, "session not stored");
    // Looked at only now, after the wait above; a refresher that is null or gone is skipped.
    if (deps.refresher) co_await deps.refresher->load();
    requireSignInStores(deps);

    // An empty id becomes "none" here, so the profile is never built on an empty account uid.
    const std::optional<QString> account = in.accountId.isEmpty() ? std::nullopt : std::optional<QString>(in.accountId);
    const std::optional<models::AccountMe> me =
        models::AccountMe::fromLogin(account, result.email, models::RoleLabel::wire(result.role));
    // When the login yields no profile, nothing is written and the sign-in goes on.
    if (me) co_await services::AccountService::write(*deps.account, *deps.prefs, *me);
    requireSignInStores(deps);
    // Not awaited: the full profile arrives when the account service answers.
    platform::startUnawaited(
        services::AccountService::refresh(
            chosen, result.jwt,
            std::make_unique<services::AccountService>(*deps.account, *deps.prefs, deps.netTime, deps.accountUrl)),
        QStringLiteral("login sign in: refresh"));

    // An unknown role is handled like an owner and tries the derivation; the other roles only
    // leave a log line.
    if (result.role == models::Role::owner || result.role == models::Role::unknown) {
        const services::LanKeyStore keys(*deps.credentials, deps.prefs, *deps.lanRing, in.accountId);
        // The salt is the uid read from the token, not the chosen account; a token without one
        // gives an empty salt.
        const QString salt = services::AuthService::extractAccountUid(result.jwt).value_or(QString());
        std::exception_ptr failure;
        bool derived = false;
        // Caught here because a failed derivation is only logged and must not end the sign-in,
        // unlike a session that cannot be stored.
        try {
            derived = co_await keys.deriveAndPut(salt, in.password);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            qCWarning(lcLogin).noquote() << "[LanKey] not derived: " + signInFailureText(failure);
        } else if (!derived) {
            qCWarning(lcLogin).noquote()
                << "[LanKey] not derived: account uid absent or empty. The LAN path will be absent on this device.";
        }
    } else {
        qCInfo(lcLogin).noquote() << "[LanKey] key 1 not derived: personal " + models::RoleLabel::name(result.role) +
                                         " login";
    }
    // Its key store made anew: the derive waited, and a quit may have taken the stores meanwhile.
    requireSignInStores(deps);
    const services::LanKeyProvisioner provisioner(
        std::make_shared<platform::NetTimeClient>(deps.netTime),
        services::LanKeyStore(*deps.credentials, deps.prefs, *deps.lanRing, in.accountId), deps.accountUrl);
    // The outcome is only logged: none of its values stops the steps below.
    const services::LanKeyProvisionOutcome outcome = co_await provisioner.ensure(chosen, result.jwt);
    qCInfo(lcLogin).noquote() << "[LanKey] provisioning:" << services::toText(outcome);

    // The legacy account wins as the last account. With legacy "a1" and account id "u7", "a1" is
    // stored here and "u7" as the uid below; without a legacy account both are "u7", and with
    // neither nothing is written.
    const QString last = !result.legacyAccount.isEmpty() ? result.legacyAccount : in.accountId;
    if (!last.isEmpty()) {
        const platform::PrefStatus lastStored = co_await signInDeviceStore(deps).setLastAccount(last);
        requireSignIn(lastStored, "last account not stored");
    }
    if (!in.accountId.isEmpty()) {
        const platform::PrefStatus uidStored = co_await signInDeviceStore(deps).setLastAccountUid(in.accountId);
        requireSignIn(uidStored, "last account not stored");
    }
}

}  // namespace corvane::screens
