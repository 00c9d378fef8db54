#pragma once

#include "models/layout/account_me.h"
#include "platform/life_token.h"
#include "services/auth/auth_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QAction;

namespace corvane::platform {
class CredentialStore;
class LastWork;
class NetTime;
class PreferenceStore;
class UrlOpener;
}  // namespace corvane::platform

namespace corvane::services {
class AccountCurrent;
class LanSharedRing;
class TokenRefresher;
}  // namespace corvane::services

namespace corvane::widgets {
class CorvButton;
}

namespace corvane::screens {

class LoginThemeChooser;

// What a sign-in produced once the account is known.
struct LoginSignedIn {
    services::SignInResult result;
    QString deviceId;
    QString email;      // trimmed
    QString password;   // exactly as typed, for the local-network key
    QString accountId;  // the token's or the chosen account; empty when none
    // The screen, to check it is still shown after each wait and to hand over from.
    QPointer<QWidget> screen;
};

// The session services of one sign-in attempt, made by the application for
// each attempt (a session, its coordinator, heartbeat, page service and signal
// store). An attempt that does not hand over is disposed.
class LoginSession {
public:
    virtual ~LoginSession() = default;
    // Connects to the hub with the signed-in identity; throws on failure.
    virtual QCoro::Task<void> connect(LoginSignedIn signedIn) = 0;
    // Seeds the history, starts the local-network transport and replaces the
    // screen with the main screen; checks that the screen is still shown
    // (`screenLife` is the screen's). Answers whether it handed over.
    virtual QCoro::Task<bool> handOver(QWidget* screen, platform::LifeWatch screenLife) = 0;
    // Runs for an attempt that did not hand over, also after a failed
    // hand-over, so it must bear being called when parts are already gone.
    virtual QCoro::Task<void> dispose() = 0;
};

// A sign-in reads them after its waits, when a quit may have taken the run's objects: those
// are held weakly and looked at again after a wait, before the credential store (the run
// owner's, which goes after them) is read.
struct LoginScreenDeps {
    QPointer<platform::PreferenceStore> prefs;
    platform::CredentialStore* credentials = nullptr;
    QPointer<services::AccountCurrent> account;
    QPointer<services::LanSharedRing> lanRing;
    QPointer<services::TokenRefresher> refresher;
    platform::UrlOpener* urlOpener = nullptr;
    std::shared_ptr<platform::NetTime> netTime;
    QString brokerUrl = QString::fromLatin1(build::kBrokerHost);
    QString accountUrl = QString::fromLatin1(build::kAccountHost);
    // A fresh set of session services per attempt. Absent: the sign-in stores
    // the session and the keys but connects nothing and hands over to no one.
    std::function<std::unique_ptr<LoginSession>()> makeSession;
    // Shows the account chooser; tests replace it.
    std::function<QCoro::Task<std::optional<QString>>(QWidget*, QList<models::AccountChoice>)> chooseAmong;
    // The run's last work; null: the sign-in runs unawaited.
    QPointer<platform::LastWork> lastWork;
};

// A sign-in whose login has no account that is not removed.
class NoAccountException : public std::exception {
public:
    const char* what() const noexcept override { return "no account"; }
};

// The account choice was cancelled: the sign-in ends without an error line.
class SignInCancelledException : public std::exception {
public:
    const char* what() const noexcept override { return "sign-in cancelled"; }
};

// Signs a device in: e-mail, password and device name, an account choice when
// the login belongs to several, a fresh session connected to the hub, the
// stored session, profile and local-network key, then the hand-over. Also lets
// the user pick the theme pack before signing in.
class LoginScreen final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFormWidth = 380;
    static inline const QString kNoAccountText =
        QStringLiteral("This login has no Corvane account yet. Ask the account owner for an invitation.");
    // A sign-in the account service refused for something else than the password.
    static inline const QString kRefusedText =
        QStringLiteral("Corvane refused this sign-in. Ask the account owner to check this login.");

    LoginScreen(LoginScreenDeps deps, std::optional<QString> message = std::nullopt,
                std::optional<QString> initialEmail = std::nullopt, QWidget* parent = nullptr);
    ~LoginScreen() override;

    void openSignupWeb();
    // The error line for a failed sign-in.
    static QString friendlyError(const std::exception_ptr& failure);

    bool isBusy() const { return _busy; }
    bool obscurePassword() const { return _obscurePassword; }
    const std::optional<QString>& error() const { return _error; }
    QLineEdit* emailField() const { return _email; }
    QLineEdit* passwordField() const { return _password; }
    QLineEdit* deviceNameField() const { return _deviceName; }
    widgets::CorvButton* connectButton() const { return _connectButton; }
    QAction* eyeButton() const { return _eye; }
    QLabel* errorLabel() const { return _errorLabel; }
    LoginThemeChooser* themeChooser() const { return _themeChooser; }

signals:
    // A sign-in ended: failed, cancelled or handed over.
    void signInEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _submit();
    void _advanceToPassword();
    QCoro::Task<void> _connect();
    // The uid of the account this device is for; none when the user cancels.
    QCoro::Task<std::optional<QString>> _chooseAccount(QString accessToken);
    QWidget* _buildForm();
    QLineEdit* _field(const QString& label, QWidget* form, QLayout* column, const QString& key);
    QCoro::Task<void> _loadDeviceName();
    void _setBusy(bool busy);
    void _setError(std::optional<QString> error);
    void _setObscured(bool obscured);
    bool _stillShown() const;
    void _applyTheme();

    LoginScreenDeps _deps;
    std::shared_ptr<services::AuthService> _auth;
    bool _busy = false;
    bool _obscurePassword = true;
    std::optional<QString> _error;
    bool _startOnPassword = false;
    QLineEdit* _email = nullptr;
    QLineEdit* _password = nullptr;
    QLineEdit* _deviceName = nullptr;
    QAction* _eye = nullptr;
    widgets::CorvButton* _connectButton = nullptr;
    QLabel* _title = nullptr;
    QLabel* _signup = nullptr;
    QLabel* _errorLabel = nullptr;
    QLabel* _hint = nullptr;
    LoginThemeChooser* _themeChooser = nullptr;
    bool _shownOnce = false;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
