// The screens in their named states.

#include "platform/preferences/memory_preference_store.h"
#include "platform/url/url_opener.h"
#include "screens/entry/boot_screen.h"
#include "screens/entry/login_screen.h"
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
    // The screen keeps a plain pointer to the opener through its deps, so the opener has to
    // outlive it. A function-level static does, and one instance serves all the login states
    // because it holds no data.
    static NoBrowser browser;
    screens::LoginScreenDeps deps;
    deps.prefs = new platform::MemoryPreferenceStore(&stage);
    deps.account = new services::AccountCurrent(&stage);
    deps.urlOpener = &browser;
    deps.netTime = std::make_shared<platform::NetTime>();
    // Both optionals empty gives the blank form of login-empty. The error states fill in a message
    // and an email.
    auto* screen = new screens::LoginScreen(deps, std::move(message), std::move(email));
    stage.fill(screen);
    return screen;
}

// A boot screen that starts nothing: the state sets the view it shows.
screens::BootScreen* bootScreen(ShotStage& stage) {
    // Only the preference store is filled in and the rest of the startup services stay at their
    // defaults. The caller must pick a view on the returned screen with showProgress, showFailure
    // or showGate.
    screens::StartupServices services;
    services.session.prefs = new platform::MemoryPreferenceStore(&stage);
    auto* screen = new screens::BootScreen(services, nullptr, false);
    stage.fill(screen);
    return screen;
}

const QString kConnectError = QStringLiteral("connect timed out after 15000 ms");

// Each entry pairs a state's name with a function that builds it on the stage it is handed.
// Nothing is built until that function is called.
const std::vector<ShotState> kShots{
    {"boot-resuming", [](ShotStage& s) { bootScreen(s)->showProgress(1); }},
    {"boot-still-trying", [](ShotStage& s) { bootScreen(s)->showProgress(2); }},
    {"boot-failure-unreachable",
     [](ShotStage& s) { bootScreen(s)->showFailure(platform::ConnectFailure::unreachable, kConnectError); }},
    {"boot-failure-rejected",
     [](ShotStage& s) {
         bootScreen(s)->showFailure(platform::ConnectFailure::rejected,
                                    QStringLiteral("hub negotiate answered HTTP 401"));
     }},
    {"boot-failure-unknown",
     [](ShotStage& s) {
         // This detail is one long sentence, against the short ones of the other two failure
         // states, so it tries the view's layout with much more text.
         bootScreen(s)->showFailure(
             platform::ConnectFailure::unknown,
             QStringLiteral("device id unreadable: the preference file could not be read because the disk answered "
                            "with an input/output error while the window was starting, so nothing was connected and "
                            "the stored session was kept for the next start or a retry"));
     }},
    {"boot-gate", [](ShotStage& s) { bootScreen(s)->showGate(QStringLiteral("frontdesk@smiledental.example")); }},
    {"login-empty", [](ShotStage& s) { loginScreen(s); }},
    {"login-error",
     [](ShotStage& s) {
         loginScreen(s, QStringLiteral("Email or password is incorrect. Please check and try again."),
                     QStringLiteral("frontdesk@smiledental.example"));
     }},
    {"login-refused",
     [](ShotStage& s) {
         // The text comes from the screen's own constant, so the shot follows any change of that
         // wording.
         loginScreen(s, screens::LoginScreen::kRefusedText, QStringLiteral("frontdesk@smiledental.example"));
     }},
};

}  // namespace

// The reference stays valid for the life of the program, but the list must not be read from
// another file's static initialiser, which may run before it is filled.
const std::vector<ShotState>& screenShots() { return kShots; }

}  // namespace corvane::shots
