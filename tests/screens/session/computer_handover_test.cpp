// Computers change hands as in an office, through the application's own start-up against the
// in-process local backend: any login signing in at the computer gets it, whatever became of
// the former session; a refused sign-in shows as refused; and a session the backend ended (its
// own computer's command answered 403) is signed in again, never offered as a send to retry.

#include "screens/entry/boot_screen.h"
#include "screens/entry/login_screen.h"
#include "screens/main/main_screen.h"
#include "screens/session/startup_fixture.h"
#include "screens/sign_out.h"
#include "services/device/computer_key_store.h"
#include "services/page/page_hub_wiring.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/token_test_util.h"
#include "support/wait_until.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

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

    // Someone signs in at this very computer with another login: it shows the computer's key.
    int takeOverAt(ct::StartupComputer& c, const QString& device) {
        const platform::CredentialRead kept =
            ct::awaitTask(c.credentials.read(QString::fromLatin1(services::ComputerKeyStore::kKeyItem)));
        if (!kept.hasValue()) return 0;
        const QString key = kept.value.section(QLatin1Char('\n'), 1);
        backend::testing::Http http(backend->baseUrl());
        return http
            .postJson(QStringLiteral("/v1/login"), {{"email", TestOffice::memberA},
                                                    {"password", TestOffice::password},
                                                    {"refreshable", true},
                                                    {"deviceId", device.toStdString()},
                                                    {"deviceSecret", key.toStdString()}})
            .status;
    }
    int negotiations() const { return int(backend->requestsTo(QStringLiteral("/messagehub/negotiate")).size()); }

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
    // The hub's link is cut first, so no word of the hand-over reaches this computer that way.
    backend->setDeviceCut(device, true);
    ASSERT_EQ(takeOverAt(c, device), 200);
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
    backend->setDeviceCut(device, false);
    MainScreen* again = signInAt(c, kHandoverOwner);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(deviceIdAt(c), device);
    EXPECT_EQ(holderOf(device), kHandoverOwner);
    const services::PageSendResult posted = ct::awaitTask(again->pageService().sendPage(roomOnePage()));
    EXPECT_TRUE(posted.posted);
}

// Another login signs in at this computer at evenly spaced moments of its start (the stored
// session resumed through the boot screen) and of the session running after it: the session
// ends at once and says why, and nothing goes on reconnecting. Before the hub heard, the boot
// screen's connect is refused and says to sign in again; once it heard, the hub's close
// signs it out to the login screen with "This computer was signed in with another login".
TEST_F(ComputerHandover, AnotherLoginTakingTheComputerEndsTheSessionAtOnceAndSaysWhy) {
    constexpr int kMoments = 6;
    constexpr std::chrono::milliseconds kOutcomeBound{60000};
    // A computer whose owner signed in here before this start.
    const auto signedInBefore = [&]() -> QString {
        start();
        computer->open();
        if (!signInAt(*computer, kHandoverOwner)) return {};
        const QString device = deviceIdAt(*computer);
        computer->close();
        ct::settle();
        computer->setUp(backend->baseUrl());
        return device;
    };
    const auto running = [&] {
        auto* main = qobject_cast<MainScreen*>(computer->current());
        return main && !computer->nav()->isAnimating() && main->pageService().hubWiring().hub().connectedOnce();
    };
    // How long the start takes here, until the main screen runs with its hub.
    ASSERT_FALSE(signedInBefore().isEmpty());
    QElapsedTimer clock;
    clock.start();
    computer->open();
    ASSERT_TRUE(ct::waitUntil(running, kOutcomeBound));
    const qint64 length = clock.elapsed();

    int signedOutWithWhy = 0;
    for (int i = 0; i < kMoments; ++i) {
        // The last moments fall on the running session.
        const auto at = std::chrono::milliseconds(length * i / (kMoments - 2));
        SCOPED_TRACE(QStringLiteral("%1 ms of %2 ms").arg(at.count()).arg(length).toStdString());
        const QString device = signedInBefore();
        ASSERT_FALSE(device.isEmpty());
        ct::StartupComputer& c = *computer;
        int before = -1;
        QTimer takeover;
        takeover.setSingleShot(true);
        QObject::connect(&takeover, &QTimer::timeout, [&] {
            before = negotiations();
            EXPECT_EQ(takeOverAt(c, device), 200);
        });
        takeover.start(at);
        c.open();
        LoginScreen* login = nullptr;
        screens::BootScreen* boot = nullptr;
        ASSERT_TRUE(ct::waitUntil(
            [&] {
                if (before < 0 || c.nav()->isAnimating()) return false;
                login = qobject_cast<LoginScreen*>(c.current());
                boot = qobject_cast<screens::BootScreen*>(c.current());
                if (login) return login->error().has_value();
                return boot && boot->view() == screens::BootScreen::View::failure;
            },
            kOutcomeBound))
            << "the session ends; no endless reconnecting";
        ASSERT_TRUE(ct::settle());
        EXPECT_EQ(holderOf(device), kHandoverMember);
        EXPECT_FALSE(c.hasSession());
        // At most the attempt under way as the computer changed hands, and the one refused after it.
        EXPECT_LE(negotiations() - before, 2) << "the hub is not asked again and again";
        if (login) {
            EXPECT_EQ(login->error(), QStringLiteral("This computer was signed in with another login"));
            ++signedOutWithWhy;
        } else {
            ASSERT_NE(boot, nullptr);
            EXPECT_EQ(boot->failure(), platform::ConnectFailure::rejected) << "the boot says to sign in again";
        }
    }
    EXPECT_GE(signedOutWithWhy, 2) << "the moments on the running session";
}

}  // namespace
