// The sign-in sequence of the login screen.

#include "platform/connect_failure.h"
#include "screens/login_screen.h"
#include "services/auth/account_service.h"
#include "services/device/device_store.h"
#include "widgets/account_chooser.h"

#include <QLineEdit>
#include <QLoggingCategory>

#include <stdexcept>

namespace corvane::screens {
namespace {

Q_LOGGING_CATEGORY(lcSignIn, "corvane.LoginScreen")

const QString kDefaultDeviceName = QStringLiteral("Corvane Device");

// Device preferences failing mid sign-in fail the sign-in.
template <typename Result>
void require(const Result& result, const char* what) {
    // Turns a failed store result into an exception, so that it leaves _connect() by the same
    // route as a network or sign-in failure.
    if (!result.ok()) throw std::runtime_error(std::string(what) + ": " + result.error().message.toStdString());
}

// Names the failure for the log line. An exception_ptr can't be inspected directly, so it is
// thrown again and sorted by handler. The first matching handler wins, so std::exception has to
// stay below the specific types; anything not derived from it ends as "unknown".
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

// The message can only be read for types derived from std::exception; others get the fixed text.
QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

}  // namespace

// Runs one sign-in attempt: device name, device id, sign-in, account choice if needed, then the
// host's finishSignIn. A throw from any step skips the rest and is dealt with after the try block.
// Following a wait, the screen may only be reached through `self`, which turns null when the
// widget is destroyed.
QCoro::Task<void> LoginScreen::_connect() {
    if (_busy) co_return;
    const QPointer<LoginScreen> self(this);
    setBusy(true);
    setError(std::nullopt);
    // Everything used after a wait is copied now: the screen may go meanwhile.
    const LoginScreenDeps deps = _deps;
    const QString email = _email->text().trimmed();
    // Unlike the email, the password is not trimmed, since spaces can be part of it.
    const QString password = _password->text();
    QString deviceName = _deviceName->text().trimmed();
    if (deviceName.isEmpty()) deviceName = kDefaultDeviceName;
    if (!_auth) _auth = std::make_shared<services::AuthService>(deps.netTime, deps.brokerUrl, deps.accountUrl);
    // This local share keeps the service alive through signIn() even if the screen, and its
    // `_auth` with it, is destroyed during the wait.
    const std::shared_ptr<services::AuthService> auth = _auth;

    std::exception_ptr failure;
    bool cancelled = false;
    try {
        if (!deps.prefs) throw std::runtime_error("no preference store");
        services::DeviceStore store(*deps.prefs);
        const platform::PrefStatus named = co_await store.setDeviceName(deviceName);
        require(named, "device name not stored");
        const platform::PrefResult<QString> id = co_await store.deviceId();
        require(id, "device id unreadable");
        const QString deviceId = id.value();
        const services::SignInResult result = co_await auth->signIn(email, password, deviceId);
        services::AuthService::logTokenLifetime(result.jwt);

        QString accountId = result.accountUid.value_or(QString());
        std::optional<QString> chosen;
        // The user is asked only when the worker path returned no account id. On another path an
        // empty id is passed on to finishSignIn as it is.
        if (accountId.isEmpty() && result.path == services::SignInPath::worker) {
            if (!self) co_return;
            const std::optional<QString> choice = co_await self->_chooseAccount(result.jwt);
            if (!choice) throw SignInCancelledException();
            accountId = *choice;
            chosen = choice;
        }
        // Stored on every path: `chosen` has a value only if _chooseAccount() supplied the id, not
        // when the sign-in result already carried one.
        const platform::PrefStatus stored = co_await store.setChosenAccount(chosen);
        require(stored, "chosen account not stored");
        if (!self || !self->stillShown()) co_return;
        if (deps.finishSignIn) {
            LoginSignedIn signedIn{result, deviceId, email, password, accountId, QPointer<QWidget>(self.data())};
            co_await deps.finishSignIn(std::move(signedIn));
        }
    } catch (const SignInCancelledException&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        // The log line is written even if the screen has gone; only the message on screen needs it
        // to be still shown.
        const QString line = QStringLiteral("sign-in failed (%1): %2").arg(failureType(failure), failureText(failure));
        qCWarning(lcSignIn).noquote() << line;
        qInfo().noquote() << "[Login]" << line;
        if (self && self->stillShown()) self->setError(_friendlyError(failure));
    } else if (cancelled && self && self->stillShown()) {
        self->setError(std::nullopt);
    }
    if (self) {
        // Busy is cleared before the signal, so a listener finds the form ready for another
        // attempt. Nothing touches the screen after the emit, as a listener may delete it.
        self->setBusy(false);
        emit self->signInEnded();
    }
}

// Returns the account to sign in to, or nothing when the user backs out or the screen goes, which
// _connect() treats as a cancel. The token is taken by value so that the coroutine owns it across
// its waits.
QCoro::Task<std::optional<QString>> LoginScreen::_chooseAccount(QString accessToken) {
    const QPointer<LoginScreen> self(this);
    const LoginScreenDeps deps = _deps;
    if (!deps.account || !deps.prefs) throw std::runtime_error("no account service");

    std::optional<QList<models::AccountChoice>> listed;
    {
        auto lister =
            std::make_unique<services::AccountService>(*deps.account, *deps.prefs, deps.netTime, deps.accountUrl);
        // The exception is held rather than left to escape, so that dispose() runs on success and
        // failure alike before it is thrown on.
        std::exception_ptr failure;
        try {
            listed = co_await lister->listAccounts(accessToken);
        } catch (...) {
            failure = std::current_exception();
        }
        lister->dispose();
        if (failure) std::rethrow_exception(failure);
    }
    // No list at all counts as a network failure, while a list with nothing usable in it becomes
    // NoAccountException below.
    if (!listed) throw platform::NetworkFailureException(platform::HttpFailureKind::timeout, "accounts unavailable");

    QList<models::AccountChoice> kept;
    // Filtering comes before counting: two accounts with one removed leave a single one, which is
    // returned without name requests or a chooser.
    for (const models::AccountChoice& choice : *listed)
        if (choice.status() != QLatin1String("removed")) kept.append(choice);
    if (kept.isEmpty()) throw NoAccountException();
    if (kept.size() == 1) co_return kept.first().uid();

    QList<models::AccountChoice> named;
    {
        // A second service is needed because the first was already disposed.
        auto names =
            std::make_unique<services::AccountService>(*deps.account, *deps.prefs, deps.netTime, deps.accountUrl);
        std::exception_ptr failure;
        try {
            // One request after the other, as the service expects.
            for (const models::AccountChoice& choice : kept) {
                const QString uid = choice.uid();
                // An account without a name still stays in the list, but a throw from one request
                // abandons the whole choice.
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
    // A chooser supplied by the host takes the place of the built-in one.
    if (deps.chooseAmong) {
        const std::optional<QString> picked = co_await deps.chooseAmong(self, named);
        co_return picked;
    }
    const std::optional<QString> picked = co_await widgets::showAccountChooser(self, named);
    co_return picked;
}

}  // namespace corvane::screens
