// The screens in their named states.

#include "platform/preferences/memory_preference_store.h"
#include "platform/url/url_opener.h"
#include "screens/login_screen.h"
#include "services/auth/account_service.h"
#include "shot_list.h"

namespace corvane::shots {
namespace {

// Never opens anything: the shots run without a browser.
class NoBrowser final : public platform::UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

// A login screen with stage-owned services that reach no backend.
screens::LoginScreen* loginScreen(ShotStage& stage, std::optional<QString> message = std::nullopt,
                                  std::optional<QString> email = std::nullopt) {
    static NoBrowser browser;
    screens::LoginScreenDeps deps;
    deps.prefs = new platform::MemoryPreferenceStore(&stage);
    deps.account = new services::AccountCurrent(&stage);
    deps.urlOpener = &browser;
    deps.netTime = std::make_shared<platform::NetTime>();
    auto* screen = new screens::LoginScreen(deps, std::move(message), std::move(email));
    stage.fill(screen);
    return screen;
}

const std::vector<ShotState> kShots{
    {"login-empty", [](ShotStage& s) { loginScreen(s); }},
    {"login-error",
     [](ShotStage& s) {
         loginScreen(s, QStringLiteral("Email or password is incorrect. Please check and try again."),
                     QStringLiteral("frontdesk@smiledental.example"));
     }},
};

}  // namespace

const std::vector<ShotState>& screenShots() { return kShots; }

}  // namespace corvane::shots
