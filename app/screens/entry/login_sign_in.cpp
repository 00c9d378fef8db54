// The sign-in sequence of the login screen.

#include "platform/connect_failure.h"
#include "screens/entry/login_screen.h"
#include "screens/entry_log.h"
#include "services/auth/account_service.h"
#include "services/auth/account_state.h"
#include "services/auth/token_refresher.h"
#include "services/auth/token_store.h"
#include "services/device/device_store.h"
#include "services/lan/lan_key_provisioner.h"
#include "services/lan/lan_key_store.h"
#include "widgets/account_chooser.h"

#include <QLineEdit>
#include <QLoggingCategory>

#include <stdexcept>

namespace corvane::screens {
namespace {

const QString kSignInDefaultDeviceName = QStringLiteral("Corvane Device");

// Device preferences failing mid sign-in fail the sign-in.
template <typename Result>
void requireSignIn(const Result& result, const char* what) {
    if (!result.ok()) throw std::runtime_error(std::string(what) + ": " + result.error().message.toStdString());
}

QString failureType(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const services::AuthException&) {
        return QStringLiteral("AuthException");
    } catch (const NoAccountException&) {
        return QStringLiteral("NoAccount");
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

QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

// Steps after the hub answered: the session, the profile, key 1 of the local
// network, the issued key and the last account.
QCoro::Task<void> storeSession(LoginScreenDeps deps, LoginSignedIn in, std::optional<QString> chosen) {
    const services::SignInResult& result = in.result;
    services::TokenStore tokens(*deps.credentials, *deps.prefs);
    const services::TokenStatus stored = co_await tokens.setSession(result.jwt, result.refreshToken);
    requireSignIn(stored, "session not stored");
    if (deps.refresher) co_await deps.refresher->load();

    const std::optional<QString> account = in.accountId.isEmpty() ? std::nullopt : std::optional<QString>(in.accountId);
    const std::optional<models::AccountMe> me =
        models::AccountMe::fromLogin(account, result.email, models::RoleLabel::wire(result.role));
    if (me) co_await services::AccountService::write(*deps.account, *deps.prefs, *me);
    // Not awaited: the full profile arrives when the account service answers.
    services::AccountService::refresh(
        chosen, result.jwt,
        std::make_unique<services::AccountService>(*deps.account, *deps.prefs, deps.netTime, deps.accountUrl));

    const services::LanKeyStore keys(*deps.credentials, deps.prefs, *deps.lanRing, in.accountId);
    if (result.role == models::Role::owner || result.role == models::Role::unknown) {
        // Named local: GCC 12 leaks a co_await temporary when the statement throws.
        const QString salt = services::AuthService::extractAccountUid(result.jwt).value_or(QString());
        std::exception_ptr failure;
        bool derived = false;
        try {
            derived = co_await keys.deriveAndPut(salt, in.password);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            qCWarning(lcLogin).noquote() << "[LanKey] not derived: " + failureText(failure);
        } else if (!derived) {
            qCWarning(lcLogin).noquote()
                << "[LanKey] not derived: account uid absent or empty. The LAN path will be absent on this device.";
        }
    } else {
        qCInfo(lcLogin).noquote() << "[LanKey] key 1 not derived: personal " + models::RoleLabel::name(result.role) +
                                         " login";
    }
    const services::LanKeyProvisioner provisioner(std::make_shared<platform::NetTimeClient>(deps.netTime), keys,
                                                  deps.accountUrl);
    const services::LanKeyProvisionOutcome outcome = co_await provisioner.ensure(chosen, result.jwt);
    qCInfo(lcLogin).noquote() << "[LanKey] provisioning:" << services::toText(outcome);

    services::DeviceStore store(*deps.prefs);
    const QString last = !result.legacyAccount.isEmpty() ? result.legacyAccount : in.accountId;
    // Named locals: GCC 12 leaks a co_await temporary when the statement throws.
    if (!last.isEmpty()) {
        const platform::PrefStatus lastStored = co_await store.setLastAccount(last);
        requireSignIn(lastStored, "last account not stored");
    }
    if (!in.accountId.isEmpty()) {
        const platform::PrefStatus uidStored = co_await store.setLastAccountUid(in.accountId);
        requireSignIn(uidStored, "last account not stored");
    }
}

}  // namespace

QCoro::Task<void> LoginScreen::_connect() {
    if (_busy) co_return;
    const QPointer<LoginScreen> self(this);
    setBusy(true);
    setError(std::nullopt);
    // Everything used after a wait is copied now: the screen may go meanwhile.
    const LoginScreenDeps deps = _deps;
    const QString email = _email->text().trimmed();
    const QString password = _password->text();
    QString deviceName = _deviceName->text().trimmed();
    if (deviceName.isEmpty()) deviceName = kSignInDefaultDeviceName;
    if (!_auth) _auth = std::make_shared<services::AuthService>(deps.netTime, deps.brokerUrl, deps.accountUrl);
    const std::shared_ptr<services::AuthService> auth = _auth;

    // A fresh set of session services for this attempt.
    std::unique_ptr<LoginSession> session = deps.makeSession ? deps.makeSession() : nullptr;
    std::exception_ptr failure;
    bool cancelled = false;
    bool handedOver = false;
    try {
        if (!deps.prefs || !deps.credentials || !deps.account || !deps.lanRing) {
            throw std::runtime_error("sign-in services missing");
        }
        services::DeviceStore store(*deps.prefs);
        const platform::PrefStatus named = co_await store.setDeviceName(deviceName);
        requireSignIn(named, "device name not stored");
        const platform::PrefResult<QString> id = co_await store.deviceId();
        requireSignIn(id, "device id unreadable");
        const QString deviceId = id.value();
        const services::SignInResult result = co_await auth->signIn(email, password, deviceId);
        services::AuthService::logTokenLifetime(result.jwt);

        QString accountId = result.accountUid.value_or(QString());
        std::optional<QString> chosen;
        if (accountId.isEmpty() && result.path == services::SignInPath::worker) {
            if (!self) throw SignInCancelledException();
            const std::optional<QString> choice = co_await self->_chooseAccount(result.jwt);
            if (!choice) throw SignInCancelledException();
            accountId = *choice;
            chosen = choice;
        }
        const platform::PrefStatus storedChoice = co_await store.setChosenAccount(chosen);
        requireSignIn(storedChoice, "chosen account not stored");

        // Named locals: GCC 12 leaks a co_await temporary when the statement throws.
        const services::AccountStateStores stores{*deps.prefs, *deps.credentials, *deps.lanRing, *deps.account};
        const std::optional<QString> reconcileId =
            accountId.isEmpty() ? std::nullopt : std::optional<QString>(accountId);
        const platform::PrefResult<bool> reconciled =
            co_await services::reconcileAccountOnLogin(stores, result.legacyAccount, reconcileId);
        requireSignIn(reconciled, "account data not reconciled");

        LoginSignedIn signedIn{result, deviceId, email, password, accountId, QPointer<QWidget>(self.data())};
        // The connect has no time-out of its own.
        if (session) co_await session->connect(signedIn);
        co_await storeSession(deps, signedIn, chosen);
        if (session && self && self->stillShown()) {
            const bool handed = co_await session->handOver(QPointer<QWidget>(self.data()));
            handedOver = handed;
        }
    } catch (const SignInCancelledException&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (session && !handedOver) co_await session->dispose();

    if (failure) {
        const QString line = QStringLiteral("sign-in failed (%1): %2").arg(failureType(failure), failureText(failure));
        qCWarning(lcLogin).noquote() << line;
        qInfo().noquote() << "[Login]" << line;
        if (self && self->stillShown()) self->setError(_friendlyError(failure));
    } else if (cancelled && self && self->stillShown()) {
        self->setError(std::nullopt);
    }
    if (self) {
        self->setBusy(false);
        emit self->signInEnded();
    }
}

QCoro::Task<std::optional<QString>> LoginScreen::_chooseAccount(QString accessToken) {
    const QPointer<LoginScreen> self(this);
    const LoginScreenDeps deps = _deps;
    if (!deps.account || !deps.prefs) throw std::runtime_error("no account service");

    std::optional<QList<models::AccountChoice>> listed;
    {
        auto lister =
            std::make_unique<services::AccountService>(*deps.account, *deps.prefs, deps.netTime, deps.accountUrl);
        std::exception_ptr failure;
        try {
            listed = co_await lister->listAccounts(accessToken);
        } catch (...) {
            failure = std::current_exception();
        }
        lister->dispose();
        if (failure) std::rethrow_exception(failure);
    }
    if (!listed) throw platform::NetworkFailureException(platform::HttpFailureKind::timeout, "accounts unavailable");

    QList<models::AccountChoice> kept;
    for (const models::AccountChoice& choice : *listed)
        if (choice.status() != QLatin1String("removed")) kept.append(choice);
    if (kept.isEmpty()) throw NoAccountException();
    if (kept.size() == 1) co_return kept.first().uid();

    QList<models::AccountChoice> named;
    {
        auto names =
            std::make_unique<services::AccountService>(*deps.account, *deps.prefs, deps.netTime, deps.accountUrl);
        std::exception_ptr failure;
        try {
            // One request after the other, as the service expects.
            for (const models::AccountChoice& choice : kept) {
                // Named local: GCC 12 leaks a co_await temporary when the statement throws.
                const QString uid = choice.uid();
                const std::optional<QString> name = co_await names->nameOf(uid, accessToken);
                named.append(choice.withName(name));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        names->dispose();
        if (failure) std::rethrow_exception(failure);
    }
    if (!self || !self->stillShown()) co_return std::nullopt;
    if (deps.chooseAmong) {
        const std::optional<QString> picked = co_await deps.chooseAmong(self, named);
        co_return picked;
    }
    const std::optional<QString> picked = co_await widgets::showAccountChooser(self, named);
    co_return picked;
}

}  // namespace corvane::screens
