/*
 * These tests drive a real LoginScreen through its form and check the error line, the stored
 * preferences and credentials, and the calls it makes on its session. A Fixture supplies the
 * screen's dependencies from in-memory stores and fakes, and its SessionLog outlives the session
 * objects that write to it. The signIn helper fills the form, clicks Connect and waits for
 * signInEnded, so the checks after it see a finished attempt. The server side is either the local
 * test backend or a loopback server with canned answers. The fixture has to be declared before the
 * screen, which works through pointers into it.
 */
#include "screens/entry/login_screen.h"
#include "backend/backend_test_support.h"
#include "platform/connect_failure.h"
#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "platform/url/url_opener.h"
#include "screens/entry/login_theme_chooser.h"
#include "services/auth/account_service.h"
#include "services/auth/token_store.h"
#include "services/device/device_store.h"
#include "services/lan/lan_key_store.h"
#include "services/lan/lan_shared_ring.h"
#include "support/drop_down_choice.h"
#include "support/loopback_http_server.h"
#include "support/token_test_util.h"
#include "support/wait_until.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using corvane::backend::testing::TestOffice;
using corvane::screens::LoginScreen;
using corvane::screens::LoginSignedIn;
using Server = corvane::testing::LoopbackHttpServer;

namespace {

// Keeps the address it was asked to open and reports failure, which sends the screen down the path
// where it has to tell the user.
class FailingOpener final : public platform::UrlOpener {
public:
    QList<QUrl> opened;
    bool open(const QUrl& url) override {
        opened.append(url);
        return false;
    }
};

// Records what the screen asks of the attempt's session services.
struct SessionLog {
    // Set as soon as connect is called, so a value here does not prove that the connect succeeded.
    std::optional<LoginSignedIn> signedIn;
    // Call names in order, collected over every attempt made with the same fixture.
    QStringList calls;
    bool failConnect = false;
};

// The screen gets this object as a unique_ptr and may destroy it when an attempt ends. What the
// tests read afterwards is therefore kept in the log, held by reference.
class FakeSession final : public screens::LoginSession {
public:
    explicit FakeSession(SessionLog& log) : _log(log) {}
    QCoro::Task<void> connect(LoginSignedIn in) override {
        _log.calls << QStringLiteral("connect");
        _log.signedIn = std::move(in);
        // A 503 is one of the failures friendlyError turns into the "Couldn’t reach Corvane" line,
        // so the test can tell this failure from a wrong password.
        if (_log.failConnect) throw corvane::platform::HttpStatusException(503);
        co_return;
    }
    QCoro::Task<bool> handOver(QWidget*, corvane::platform::LifeWatch) override {
        _log.calls << QStringLiteral("handOver");
        co_return true;
    }
    QCoro::Task<void> dispose() override {
        _log.calls << QStringLiteral("dispose");
        co_return;
    }

private:
    SessionLog& _log;
};

// Members are handed out as raw pointers and the lambdas capture this, so the fixture must stay in
// place and outlive each screen built from its deps.
struct Fixture {
    platform::MemoryPreferenceStore prefs;
    platform::MemoryCredentialStore credentials;
    services::AccountCurrent account;
    services::LanSharedRing ring;
    FailingOpener opener;
    SessionLog session;
    // An alias for shorter checks. It binds to session, which therefore has to be declared above
    // it.
    std::optional<LoginSignedIn>& signedIn = session.signedIn;
    int chooserCalls = 0;
    // What the fake dialog answers; nullopt plays a user who cancels.
    std::optional<QString> chooserAnswer;
    QList<models::AccountChoice> offered;

    // The same base serves the sign-in and the account addresses, so one server can answer both.
    screens::LoginScreenDeps deps(const QString& base) {
        screens::LoginScreenDeps d;
        d.prefs = &prefs;
        d.credentials = &credentials;
        d.account = &account;
        d.lanRing = &ring;
        d.urlOpener = &opener;
        d.netTime = std::make_shared<platform::NetTime>();
        d.brokerUrl = base + QStringLiteral("/api/v1/authentication");
        d.accountUrl = base;
        // Each attempt gets a new session but writes to the same log, which is how a test sees the
        // order of calls across two attempts.
        d.makeSession = [this] { return std::make_unique<FakeSession>(session); };
        // Stands in for the account dialog: it counts the call, keeps the choices for the test to
        // inspect and answers without showing anything.
        d.chooseAmong = [this](QWidget*, QList<models::AccountChoice> choices) -> QCoro::Task<std::optional<QString>> {
            ++chooserCalls;
            offered = choices;
            const std::optional<QString> answer = chooserAnswer;
            co_return answer;
        };
        return d;
    }
};

// Fills the form and presses Connect; waits until the sign-in ends.
void signIn(LoginScreen& screen, const QString& email, const QString& password, const QString& device = {}) {
    screen.emailField()->setText(email);
    screen.passwordField()->setText(password);
    screen.deviceNameField()->setText(device);
    // The spy is in place before the click, so an attempt that ends quickly is still counted.
    QSignalSpy ended(&screen, &LoginScreen::signInEnded);
    auto* button = screen.connectButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Checked before any waiting: the screen has to turn busy and lock the form within the click
    // itself, or a second click could start another attempt.
    EXPECT_TRUE(screen.isBusy());
    EXPECT_EQ(button->label(), QStringLiteral("Connecting…"));
    EXPECT_FALSE(screen.emailField()->isEnabled());
    // A failed assertion here leaves only this helper; the calling test carries on with its own
    // checks.
    ASSERT_TRUE(corvane::testing::waitForCount(ended, 1));
    EXPECT_FALSE(screen.isBusy());
    EXPECT_EQ(button->label(), QStringLiteral("Connect"));
}

// A failed read and a key without a value both come back as nullopt, so a comparison with nullopt
// cannot tell them apart.
std::optional<QString> stored(platform::PreferenceStore& prefs, QString key) {
    const auto value = prefs.readText(key);
    return value.ok() ? value.value() : std::nullopt;
}

}  // namespace

TEST(LoginScreen, FriendlyErrors) {
    struct Row {
        // An exception_ptr keeps the thrown type, which lets one table hold unrelated exception
        // classes.
        std::exception_ptr failure;
        const char* line;
    };
    // The type alone does not decide the line. Status 503 reads as a connection problem while 401
    // gets the general text, and a refusal with no_account gets the same line as
    // NoAccountException while suspended gets the refusal line.
    const Row rows[] = {
        {std::make_exception_ptr(services::AuthException(QStringLiteral("invalid_credentials"))),
         "Email or password is incorrect. Please check and try again."},
        {std::make_exception_ptr(screens::NoAccountException()),
         "This login has no Corvane account yet. Ask the account owner for an invitation."},
        {std::make_exception_ptr(
             platform::NetworkFailureException(platform::HttpFailureKind::timeout, "accounts unavailable")),
         "Couldn’t reach Corvane. Check your internet connection and try again."},
        {std::make_exception_ptr(platform::HttpStatusException(503)),
         "Couldn’t reach Corvane. Check your internet connection and try again."},
        {std::make_exception_ptr(platform::HttpStatusException(401)), "Sign-in failed. Please try again."},
        {std::make_exception_ptr(std::runtime_error("disk full")), "Sign-in failed. Please try again."},
        // Refused for something else than the password: shown as refused, not as a wrong password.
        {std::make_exception_ptr(services::SignInRefusedException(QStringLiteral("suspended"))),
         "Corvane refused this sign-in. Ask the account owner to check this login."},
        {std::make_exception_ptr(services::SignInRefusedException(QStringLiteral("no_account"))),
         "This login has no Corvane account yet. Ask the account owner for an invitation."},
        {std::make_exception_ptr(services::DeviceIdTakenException()),
         "Corvane refused this sign-in. Ask the account owner to check this login."},
    };
    // The expected lines hold typographic apostrophes, several bytes each in UTF-8, so decoding
    // them as Latin-1 would break the comparison.
    for (const Row& row : rows) EXPECT_EQ(LoginScreen::friendlyError(row.failure), QString::fromUtf8(row.line));
}

TEST(LoginScreen, OpensWithTheMessageTheEmailAndTheStoredDeviceName) {
    Fixture f;
    LoginScreen screen(f.deps(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("Session expired. Please sign in"),
                       QStringLiteral("  desk@clinic.test "));
    screen.resize(1280, 800);
    screen.show();
    EXPECT_EQ(screen.errorLabel()->text(), QStringLiteral("Session expired. Please sign in"));
    EXPECT_FALSE(screen.errorLabel()->isHidden());
    EXPECT_EQ(screen.emailField()->text(), QStringLiteral("desk@clinic.test"));
    // The proxy is checked instead of the actual focus, which would depend on the window being
    // active.
    EXPECT_EQ(screen.focusProxy(), screen.passwordField()) << "an e-mail given: the password takes the first focus";
    // The device name may arrive after the screen is shown, so the field is awaited. Nothing was
    // put into the preferences here, which is why the default name is expected.
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return !screen.deviceNameField()->text().isEmpty(); }));
    EXPECT_EQ(screen.deviceNameField()->text(), QStringLiteral("Corvane Device"));

    // The eye shows and hides the password.
    EXPECT_EQ(screen.passwordField()->echoMode(), QLineEdit::Password);
    // The tool tip names what the next press does, not the present state, so it changes together
    // with the echo mode.
    EXPECT_EQ(screen.eyeButton()->toolTip(), QStringLiteral("Show password"));
    screen.eyeButton()->trigger();
    EXPECT_EQ(screen.passwordField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(screen.eyeButton()->toolTip(), QStringLiteral("Hide password"));
}

// Both attempts run on one screen and one fixture: the second also shows that a refused password
// leaves nothing behind that blocks a good one.
TEST(LoginScreen, SignsInAgainstTheLocalBackendOrSaysWhyNot) {
    auto backend = corvane::backend::testing::startBackend();
    Fixture f;
    LoginScreen screen(f.deps(backend->baseUrl()));
    screen.resize(1280, 800);
    screen.show();

    signIn(screen, QString::fromLatin1(TestOffice::ownerA), QStringLiteral("wrong"));
    EXPECT_EQ(screen.error(), QStringLiteral("Email or password is incorrect. Please check and try again."));
    // The password was refused before connect was reached, so the log holds no sign-in.
    EXPECT_FALSE(f.signedIn.has_value());
    EXPECT_EQ(screen.emailField()->text(), QString::fromLatin1(TestOffice::ownerA)) << "the fields keep their text";

    // The blanks around the e-mail are deliberate; the address handed to the session below must
    // come without them.
    signIn(screen, QStringLiteral(" %1 ").arg(TestOffice::ownerA), QString::fromLatin1(TestOffice::password));
    // The line left by the first attempt has to be gone after a successful one.
    EXPECT_FALSE(screen.error().has_value());
    ASSERT_TRUE(f.signedIn.has_value());
    EXPECT_EQ(f.signedIn->accountId, QString::fromLatin1(TestOffice::accountA));
    EXPECT_EQ(f.signedIn->email, QString::fromLatin1(TestOffice::ownerA));
    EXPECT_EQ(f.signedIn->password, QString::fromLatin1(TestOffice::password));
    EXPECT_EQ(f.signedIn->result.role, models::Role::owner);
    EXPECT_FALSE(f.signedIn->deviceId.isEmpty());
    EXPECT_EQ(f.signedIn->screen.data(), &screen);
    EXPECT_EQ(f.chooserCalls, 0);
    EXPECT_EQ(stored(f.prefs, QStringLiteral("device_name_v1")), QStringLiteral("Corvane Device"))
        << "an empty device name stores the default";
    EXPECT_EQ(f.session.calls, (QStringList{"dispose", "connect", "handOver"}))
        << "the failed attempt's services are disposed; the next one connects and hands over";
    EXPECT_TRUE(f.credentials.contains(QString::fromLatin1(services::TokenStore::kJwtKey))) << "session stored";
    ASSERT_TRUE(f.account.current().has_value());
    EXPECT_EQ(f.account.current()->role(), models::Role::owner);
    EXPECT_TRUE(f.credentials.contains(QString::fromLatin1(services::LanKeyStore::kRingItem))) << "key 1 derived";
    EXPECT_EQ(stored(f.prefs, QStringLiteral("last_account_uid_v1")), QString::fromLatin1(TestOffice::accountA));
}

// Here the password is right and the failure comes later, from the session's connect. The attempt
// must then be undone: dispose follows connect, handOver is not called, and no token remains in
// the credential store.
TEST(LoginScreen, AFailedConnectDisposesTheAttemptAndStoresNoSession) {
    auto backend = corvane::backend::testing::startBackend();
    Fixture f;
    f.session.failConnect = true;
    LoginScreen screen(f.deps(backend->baseUrl()));
    screen.resize(1280, 800);
    screen.show();
    signIn(screen, QString::fromLatin1(TestOffice::memberA), QString::fromLatin1(TestOffice::password));
    EXPECT_EQ(screen.error(), QStringLiteral("Couldn’t reach Corvane. Check your internet connection and try again."));
    EXPECT_EQ(f.session.calls, (QStringList{"connect", "dispose"}));
    EXPECT_FALSE(f.credentials.contains(QString::fromLatin1(services::TokenStore::kJwtKey)));
    EXPECT_TRUE(screen.connectButton()->isEnabled());
}

TEST(LoginScreen, AWorkerLoginWithoutAnAccountChoosesOne) {
    struct Row {
        const char* name;
        // Body of the account list answer; when it is empty the handler answers 503 instead.
        QByteArray accounts;
        std::optional<QString> chooserAnswer;
        int chooserCalls;
        std::optional<QString> error;
        // The account expected to be signed in and remembered, or nullopt when the attempt must
        // end without one.
        std::optional<QString> accountId;
    };
    // Removed accounts do not count but invited ones do. With acc-1 active and acc-2 removed one
    // is left and taken without asking; acc-1 active and acc-3 invited make two, so the chooser
    // runs. Cancelling it gives neither an error nor a sign-in.
    const Row rows[] = {
        {"one live account: no dialog",
         R"({"accounts":[{"uid":"acc-1","role":"member","status":"active"},{"uid":"acc-2","role":"admin","status":"removed"}]})",
         std::nullopt, 0, std::nullopt, QStringLiteral("acc-1")},
        {"all removed", R"({"accounts":[{"uid":"acc-2","role":"admin","status":"removed"}]})", std::nullopt, 0,
         QStringLiteral("This login has no Corvane account yet. Ask the account owner for an invitation."),
         std::nullopt},
        {"list unavailable", "", std::nullopt, 0,
         QStringLiteral("Couldn’t reach Corvane. Check your internet connection and try again."), std::nullopt},
        {"two accounts, one chosen",
         R"({"accounts":[{"uid":"acc-1","role":"owner","status":"active"},{"uid":"acc-3","role":"member","status":"invited"}]})",
         QStringLiteral("acc-3"), 1, std::nullopt, QStringLiteral("acc-3")},
        {"two accounts, cancelled",
         R"({"accounts":[{"uid":"acc-1","role":"owner","status":"active"},{"uid":"acc-3","role":"member","status":"invited"}]})",
         std::nullopt, 1, std::nullopt, std::nullopt},
    };
    // Server, fixture and screen are built anew for each row, so an account remembered in one row
    // cannot decide the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Server worker;
        const QString token = corvane::testing::makeJwt({{"email", "desk@clinic.test"}});
        const QByteArray accounts = row.accounts;
        worker.setHandler([&](const Server::Request& r) {
            if (r.path == "/v1/login") {
                return Server::Response::json(
                    200, QStringLiteral(R"({"accessToken":"%1","accountUid":"","role":"member"})").arg(token).toUtf8());
            }
            if (r.path == "/v1/me/accounts") {
                return accounts.isEmpty() ? Server::Response::json(503, "{}") : Server::Response::json(200, accounts);
            }
            if (r.path == "/v1/account") {
                // The requested account id is echoed in the name, so "Practice acc-3" proves that
                // the details were fetched for that very account.
                const QByteArray id = r.header("X-Corv-Account").value_or(QByteArray());
                return Server::Response::json(200, R"({"name":"Practice )" + id + R"("})");
            }
            return Server::Response::json(404, "{}");
        });
        Fixture f;
        f.chooserAnswer = row.chooserAnswer;
        LoginScreen screen(f.deps(worker.baseUrl().toString()));
        screen.resize(800, 800);
        screen.show();
        signIn(screen, QStringLiteral("desk@clinic.test"), QStringLiteral("pw"), QStringLiteral("Front desk"));
        EXPECT_EQ(f.chooserCalls, row.chooserCalls);
        EXPECT_EQ(screen.error(), row.error);
        EXPECT_EQ(f.signedIn.has_value(), row.accountId.has_value());
        if (f.signedIn) {
            EXPECT_EQ(f.signedIn->accountId, *row.accountId);
        }
        if (row.chooserCalls > 0) {
            // Asserted because the next line indexes the second choice; a failure ends the whole
            // test, later rows included.
            ASSERT_EQ(f.offered.size(), 2);
            EXPECT_EQ(f.offered[1].name(), QStringLiteral("Practice acc-3"));
        }
        // Holds for the failed and cancelled rows too: the typed device name is kept whatever
        // becomes of the sign-in.
        EXPECT_EQ(stored(f.prefs, QStringLiteral("device_name_v1")), QStringLiteral("Front desk"));
        // The account is remembered also when it was the only one and nobody was asked; without a
        // sign-in nothing is stored.
        EXPECT_EQ(stored(f.prefs, QStringLiteral("chosen_account_v1")), row.accountId);
        EXPECT_TRUE(screen.emailField()->isEnabled());
    }
}

TEST(LoginScreen, ThemeChooserNeedsAPackSetterAndSignupLinkFailureIsShown) {
    Fixture f;
    QWidget root;
    std::optional<models::ThemePack> chosen;
    // The scope sits on the parent widget, above the screen, and its setter only records the pack.
    // The theme therefore stays as it is, and the test sees just the request.
    new ui::AppThemeScope(&root, ui::themeFor(models::ThemePack::spaDim),
                          ui::PackSetter([&](models::ThemePack pack) { chosen = pack; }));
    auto* messenger = new ui::SnackBarMessenger(&root);
    auto* screen = new LoginScreen(f.deps(QStringLiteral("http://127.0.0.1:9")), std::nullopt, std::nullopt, &root);
    root.resize(800, 800);
    screen->resize(800, 800);
    root.show();
    QComboBox* drop = screen->themeChooser()->dropDown();
    ASSERT_EQ(drop->count(), 4);
    EXPECT_EQ(drop->itemText(0), QStringLiteral("Classic Dim"));
    EXPECT_EQ(drop->itemText(3), QStringLiteral("Spa Daylight"));
    EXPECT_EQ(drop->currentText(), QStringLiteral("Spa Dim"));
    EXPECT_TRUE(drop->isEnabled());
    // Index 1 is the second entry, and the setter must receive the pack that belongs to it,
    // classicDaylight.
    ASSERT_TRUE(corvane::testing::chooseInDropDown(drop, 1));
    EXPECT_EQ(chosen, models::ThemePack::classicDaylight);

    screen->openSignupWeb();
    ASSERT_EQ(f.opener.opened.size(), 1);
    EXPECT_TRUE(f.opener.opened.first().toString().endsWith(QStringLiteral("/signup")));
    // This text has a plain apostrophe, unlike the typographic one in the sign-in errors, and the
    // comparison is exact.
    EXPECT_EQ(messenger->currentText(), QStringLiteral("Couldn't open the link"));

    // Built without a parent, so there is no scope to take a setter from and the drop-down must be
    // disabled.
    LoginScreen bare(f.deps(QStringLiteral("http://127.0.0.1:9")));
    bare.show();
    EXPECT_FALSE(bare.themeChooser()->dropDown()->isEnabled()) << "no pack setter above";
}
