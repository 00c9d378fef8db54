#pragma once

#include "screens/entry/login_screen.h"
#include "screens/session/startup_services.h"

#include <memory>

namespace corvane::screens {

// The session services of one sign-in attempt of the login screen: built in the
// login order when the attempt starts, connected with the signed-in identity, then
// seeded, given the local-network transport and handed to the main screen. The
// hook state it shares with the coordinator and the transport logs "[LoginScreen]".
class LoginAttempt final : public LoginSession {
public:
    explicit LoginAttempt(StartupServices services);
    ~LoginAttempt() override;

    QCoro::Task<void> connect(LoginSignedIn signedIn) override;
    QCoro::Task<bool> handOver(QWidget* screen, platform::LifeWatch screenLife) override;
    QCoro::Task<void> dispose() override;

    const std::shared_ptr<services::SessionHookState>& state() const { return _state; }
    bool handedOver() const { return _handedOver; }

private:
    StartupServices _services;
    std::shared_ptr<services::SessionHookState> _state;
    std::unique_ptr<SessionServices> _set;
    std::unique_ptr<services::LanTransport> _transport;
    bool _handedOver = false;
};

}  // namespace corvane::screens
