#pragma once

// The screens the start-up makes from its services: the login screen with a fresh
// sign-in attempt each time, sign-out's way back to it, and the main screen an entry
// screen hands over to, whose way back is the boot screen. The boot screen's own maker
// is in boot_screen.h.

#include "screens/main/main_screen.h"
#include "screens/session/startup_services.h"
#include "screens/sign_out.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

class LoginScreen;
struct LoginScreenDeps;

LoginScreen* makeLoginScreen(const StartupServices& services, std::optional<QString> message = std::nullopt,
                             std::optional<QString> initialEmail = std::nullopt);
// The login screen's services; each sign-in attempt gets a fresh set of session services.
LoginScreenDeps loginScreenDeps(const StartupServices& services);
SignOutDeps signOutDeps(const StartupServices& services);
// Everything the main screen takes besides the handed-over session.
MainScreenDeps mainScreenDeps(const StartupServices& services, ui::Navigator* navigator,
                              ui::SnackBarMessenger* messenger);

// Hands the set over to a main screen with the deps above (handOverToMainScreen).
bool handOverFromEntry(QWidget* screen, const StartupServices& services, std::unique_ptr<SessionServices>& set,
                       std::unique_ptr<services::LanTransport>& transport, bool startedWithoutCloud);

}  // namespace corvane::screens
