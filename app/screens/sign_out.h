#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane::platform {
class CredentialStore;
class PreferenceStore;
}  // namespace corvane::platform

namespace corvane::services {
class AccountCurrent;
class LanSharedRing;
class TokenRefresher;
}  // namespace corvane::services

namespace corvane::ui {
class Navigator;
}

namespace corvane::screens {

// The sign-out reads them after its waits (an emergency's answer, the stores' own), when a
// quit may have taken the run's objects: those are held weakly and looked at again before
// the credential store (the run owner's, which goes after them) is read.
struct SignOutDeps {
    platform::CredentialStore* credentials = nullptr;
    QPointer<platform::PreferenceStore> prefs;
    QPointer<services::TokenRefresher> refresher;
    QPointer<services::LanSharedRing> lanRing;
    QPointer<services::AccountCurrent> account;
    // Lets the display sleep again; absent where no wake lock is held. May throw.
    std::function<QCoro::Task<void>()> releaseWakeLock;
    // A login screen showing the message.
    std::function<QWidget*(std::optional<QString> message)> makeLoginScreen;
};

// What the login screen says when the account's data could not all be cleared.
extern const QString kSignOutIncomplete;

// Ends the device's session: clears the stored tokens, makes the refresher
// forget the session and revokes the refresh token (without waiting), clears
// the account's data on the device, releases the wake lock and leaves the
// login screen as the only screen. When the account's data could not all be
// cleared it still leaves, with the login screen saying so, and answers false.
// During an unanswered emergency it starts (and leaves) only once the emergency
// is answered, here or elsewhere.
QCoro::Task<bool> signOut(QPointer<ui::Navigator> navigator, SignOutDeps deps,
                          std::optional<QString> message = std::nullopt);

}  // namespace corvane::screens
