// Computers change hands as in an office, through the application's own start-up against the
// in-process local backend: any login signing in at the computer gets it, whatever became of
// the former session; a refused sign-in shows as refused; and a session the backend ended (its
// own computer's command answered 403) is signed in again, never offered as a send to retry.

#include "screens/entry/login_screen.h"
#include "screens/main/main_screen.h"
#include "screens/session/startup_fixture.h"
#include "screens/sign_out.h"
#include "services/device/computer_key_store.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/token_test_util.h"
#include "support/wait_until.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QLineEdit>

using namespace corvane;
namespace ct = corvane::testing;
using backend::testing::TestOffice;
using screens::LoginScreen;
using screens::MainScreen;

namespace {

services::PageRequest roomOnePage() {
    services::PageRequest request;
    request.values = {QStringLiteral("Room 1")};
    request.message = QStringLiteral("Room 1");
    return request;
}

const QString kHandoverOwner = QString::fromLatin1(TestOffice::ownerA);
const QString kHandoverMember = QString::fromLatin1(TestOffice::memberA);
const QString kHandoverAccountId = QString::fromLatin1(TestOffice::accountA);
const QString kHandoverPassword = QString::fromLatin1(TestOffice::password);
const QString kHandoverDeviceIdKey = QStringLiteral("device_id_v1");

// Signs in on the login screen; the screen that follows.
MainScreen* signInAt(ct::StartupComputer& c, const QString& email) {
    auto* login = c.waitForScreen<LoginScreen>();
    if (!login) return nullptr;
    login->emailField()->setText(email);
    login->passwordField()->setText(kHandoverPassword);
    QTest::mouseClick(login->connectButton(), Qt::LeftButton, {}, login->connectButton()->rect().center());
    return c.waitForScreen<MainScreen>();
}

QString deviceIdAt(ct::StartupComputer& c) {
    const auto id = c.prefs.readText(kHandoverDeviceIdKey);
    return id.ok() && id.value() ? *id.value() : QString();
}

// What became of the owner's session on this computer before the member signs in at it.
enum class FormerSession { lapsed, keyringReset, revokeLost };

class ComputerHandover : public ::testing::Test {
protected:
    // A fresh backend, and a fresh computer against it.
    void start() {
        // What the last computer started settles while its stores are still there.
        if (computer) computer->close();
        ct::settle();
        computer.reset();
        backend::BackendSettings settings;
        settings.recordBodies = true;
        backend = backend::testing::startBackend(settings);
        ASSERT_TRUE(backend);
        computer = std::make_unique<ct::StartupComputer>();
        computer->setUp(backend->baseUrl());
    }
    // The application ends and starts again on the same computer.
    void restartApplication() {
        computer->close();
        ct::settle();
        computer->setUp(backend->baseUrl());
        computer->open();
    }
    void TearDown() override {
        if (computer) computer->close();
        ct::settle();
    }
    QString holderOf(const QString& deviceId) {
        const backend::Device* d = backend->state().account(kHandoverAccountId)->device(deviceId);
        return d ? d->ownerLogin : QString();
    }
    int postsOf(const char* messageName) {
        int n = 0;
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            n += r.messageName() == QLatin1String(messageName) ? 1 : 0;
        return n;
    }

    std::unique_ptr<backend::LocalBackend> backend;
    std::unique_ptr<ct::StartupComputer> computer;
};

TEST_F(ComputerHandover, AMemberSigningInAtTheComputerGetsItWhateverBecameOfTheOwnersSession) {
    const std::pair<FormerSession, const char*> rows[] = {
        {FormerSession::lapsed, "the owner's session lapsed"},
        {FormerSession::keyringReset, "the keyring was reset"},
        {FormerSession::revokeLost, "the sign-out's revoke was lost"}};
    for (const auto& [fate, what] : rows) {
        SCOPED_TRACE(what);
        start();
        ct::StartupComputer& c = *computer;
        c.open();
        ASSERT_NE(signInAt(c, kHandoverOwner), nullptr);
        const QString device = deviceIdAt(c);
        ASSERT_EQ(holderOf(device), kHandoverOwner);
        if (fate == FormerSession::revokeLost) {
            backend->setRouteRule(QStringLiteral("/v1/token/revoke"), backend::RouteRule::dropConnection());
            MainScreen* main = c.waitForScreen<MainScreen>();
            ASSERT_TRUE(ct::awaitTask(screens::signOut(c.nav(), main->deps().signOut)));
            ASSERT_NE(c.waitForScreen<LoginScreen>(), nullptr);
        } else {
            if (fate == FormerSession::keyringReset) {
                c.credentials = ct::PartlyLockedCredentialStore();
            } else {
                // The application was closed; by its next start the session had run out.
                c.credentials.put(QString::fromLatin1(services::TokenStore::kRefreshKey), QString());
                c.storeSession(ct::jwtExpiringIn(
                    -3600, {{"outseta:accountUid", TestOffice::accountA}, {"email", TestOffice::ownerA}}));
            }
            restartApplication();
            ASSERT_NE(c.waitForScreen<LoginScreen>(), nullptr);
        }
        ASSERT_EQ(holderOf(device), kHandoverOwner) << "nobody let it go";

        MainScreen* main = signInAt(c, kHandoverMember);
        ASSERT_NE(main, nullptr) << "the member's sign-in at the computer goes through";
        EXPECT_TRUE(main->pageService().hasHub());
        const QString now = deviceIdAt(c);
        if (fate == FormerSession::keyringReset) {
            // Without its key the computer is a new one; the old id is left as it was.
            EXPECT_NE(now, device);
            EXPECT_EQ(holderOf(device), kHandoverOwner);
        } else {
            EXPECT_EQ(now, device);
        }
        EXPECT_EQ(holderOf(now), kHandoverMember);
        const services::PageSendResult sent = ct::awaitTask(main->pageService().sendPage(roomOnePage()));
        EXPECT_TRUE(sent.posted) << "the member's computer pages";
    }
}

TEST_F(ComputerHandover, ARefusedSignInShowsAsRefusedAndOpensNothing) {
    start();
    ct::StartupComputer& c = *computer;
    backend->setRouteRule(QStringLiteral("/v1/login"),
                          backend::RouteRule::forceStatus(403, 1, QByteArrayLiteral(R"({"error":"suspended"})")));
    c.open();
    auto* login = c.waitForScreen<LoginScreen>();
    ASSERT_NE(login, nullptr);
    login->emailField()->setText(kHandoverOwner);
    login->passwordField()->setText(kHandoverPassword);
    QTest::mouseClick(login->connectButton(), Qt::LeftButton, {}, login->connectButton()->rect().center());
    ASSERT_TRUE(ct::waitUntil([&] { return login->error().has_value() && !login->isBusy(); }));
    EXPECT_EQ(login->error(), LoginScreen::kRefusedText);
    EXPECT_EQ(c.current(), login) << "no main screen opened";
    EXPECT_TRUE(backend->requestsTo(QStringLiteral("/api/v1/authentication/signin")).isEmpty()) << "no broker";
    EXPECT_TRUE(backend->requestsTo(QStringLiteral("/messagehub/negotiate")).isEmpty());
    EXPECT_FALSE(c.hasSession());
    // Once the account service takes the login, the same form signs in.
    EXPECT_NE(signInAt(c, kHandoverOwner), nullptr);
}

TEST_F(ComputerHandover, ASessionTheBackendEndedIsSignedInAgainNotRetried) {
    start();
    ct::StartupComputer& c = *computer;
    c.open();
    MainScreen* main = signInAt(c, kHandoverOwner);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(ct::waitUntil([&] { return !c.nav()->isAnimating(); }));
    const QString device = deviceIdAt(c);
    // Someone signs in at this very computer with another login: it shows the computer's key.
    const platform::CredentialRead kept =
        ct::awaitTask(c.credentials.read(QString::fromLatin1(services::ComputerKeyStore::kKeyItem)));
    ASSERT_TRUE(kept.hasValue());
    const QString key = kept.value.section(QLatin1Char('\n'), 1);
    backend::testing::Http http(backend->baseUrl());
    ASSERT_EQ(http.postJson(QStringLiteral("/v1/login"), {{"email", TestOffice::memberA},
                                                          {"password", TestOffice::password},
                                                          {"refreshable", true},
                                                          {"deviceId", device.toStdString()},
                                                          {"deviceSecret", key.toStdString()}})
                  .status,
              200);
    ASSERT_EQ(holderOf(device), kHandoverMember);

    // This session's own command is refused: the session has ended, and the page is not posted again.
    const int before = postsOf("BroadcastSignal");
    const services::PageSendResult sent = ct::awaitTask(main->pageService().sendPage(roomOnePage()));
    EXPECT_FALSE(sent.posted);
    auto* login = c.waitForScreen<LoginScreen>();
    ASSERT_NE(login, nullptr) << "signed out to the login screen";
    EXPECT_EQ(login->error(), QStringLiteral("Session expired. Please sign in"));
    EXPECT_EQ(postsOf("BroadcastSignal") - before, 1) << "no retry of a refused session";
    EXPECT_FALSE(c.hasSession());

    // Signing in again at the computer takes it back.
    MainScreen* again = signInAt(c, kHandoverOwner);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(deviceIdAt(c), device);
    EXPECT_EQ(holderOf(device), kHandoverOwner);
    const services::PageSendResult posted = ct::awaitTask(again->pageService().sendPage(roomOnePage()));
    EXPECT_TRUE(posted.posted);
}

}  // namespace
