// The start-up path end to end against the in-process local backend: the boot
// screen, the login screen, the hand-over to the main screen, sign-out.

#include "platform/hub/hub_connection.h"
#include "platform/url/url_opener.h"
#include "screens/entry/boot_screen.h"
#include "screens/entry/login_screen.h"
#include "screens/main/board/board_cards.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/main_screen.h"
#include "screens/session/startup_fixture.h"
#include "services/cloud/backend_refusal.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/device/device_store.h"
#include "services/lan/lan_key_store.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"
#include "support/fake_toast_ops.h"
#include "support/fake_wake_lock.h"
#include "support/loopback_http_server.h"
#include "support/token_test_util.h"
#include "support/wait_until.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>

using namespace corvane;
namespace ct = corvane::testing;
using backend::testing::TestOffice;
using screens::BootScreen;
using screens::LoginScreen;
using screens::MainScreen;

namespace {

const QString kOwner = QString::fromLatin1(TestOffice::ownerA);
const QString kMember = QString::fromLatin1(TestOffice::memberA);
const QString kAccount = QString::fromLatin1(TestOffice::accountA);
const QString kPassword = QString::fromLatin1(TestOffice::password);

void click(widgets::CorvButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

// Signs in on the login screen and waits for the main screen.
MainScreen* signInOn(ct::StartupComputer& c, const QString& email) {
    // Gives nullptr both when the login screen never comes and when the main screen never follows,
    // so callers check the one result before they use it. The two fields are filled before the
    // click because the sign-in starts from it.
    auto* login = c.waitForScreen<LoginScreen>();
    if (!login) return nullptr;
    login->emailField()->setText(email);
    login->passwordField()->setText(kPassword);
    click(login->connectButton());
    return c.waitForScreen<MainScreen>();
}

using ct::loginOverHttp;
using ct::Tokens;

// A silent hub is timed by the boot clock alone: the hub's own real-time bound on its
// first answer must not end an attempt first on a slow machine.
void timeHubByTheBootClock(ct::StartupComputer& c) {
    // Both callers run this after setUp and before open, so the value is in place when the first
    // connection is built. With the hub's own bound at an hour, the 15 s bound on the manual clock
    // is what ends a silent attempt.
    c.startup.session.hubTuning = [](platform::HubConnection::Options& o) {
        o.negotiateTimeout = std::chrono::hours(1);
    };
}

// A failed read and a key that was never written both come back as nullopt. A test that expects a
// value therefore proves the read worked too, while one that expects nullopt can't tell the two
// cases apart.
std::optional<QString> pref(platform::PreferenceStore& prefs, const QString& key) {
    const auto value = prefs.readText(key);
    return value.ok() ? value.value() : std::nullopt;
}

}  // namespace

// One computer against a local backend. Each test ends by closing it and letting what it
// started settle; a test of several rows makes a backend and a computer per row.
// A browser that opens nothing.
struct StartupNoBrowser final : platform::UrlOpener {
    bool open(const QUrl&) override { return false; }
};

// Tests with one scenario call start() and use these members. Tests with several rows declare a
// local `backend` and `c` that hide them, so each row begins with nothing stored; TearDown then
// closes the fixture's own computer although it was never set up.
class StartupFlow : public ::testing::Test {
public:
    std::unique_ptr<backend::LocalBackend> backend;
    // What the computer's services point at outlives the closing in TearDown.
    services::BackendRefusal refusal;
    StartupNoBrowser browser;
    // Declared last so that it is destroyed first: the backend, the refusal flag and the browser
    // it may point at are still alive while it goes.
    ct::StartupComputer c;

protected:
    // A fresh backend and the computer set up against it (the hub and the commands at
    // `apiBase` when given).
    void start(const QString& apiBase = {}) {
        // The backend has to be running first, since its address is handed to the computer. The
        // store helpers below read that address as well, so a test calls start() before them.
        backend = backend::testing::startBackend();
        c.setUp(backend->baseUrl(), apiBase);
    }
    // The owner signed in before this start, without this device's key.
    Tokens storeOwnerSession() {
        // Signs in over HTTP without the user interface, so the tokens are ones this backend
        // issued and its hub will accept. The check is an EXPECT because gtest's ASSERT macros
        // return without a value and can't be used in a function that returns one.
        const Tokens tokens = loginOverHttp(backend->baseUrl(), kOwner);
        EXPECT_FALSE(tokens.jwt.isEmpty());
        c.storeSession(tokens.jwt, tokens.refresh);
        return tokens;
    }
    // ... and with it: the boot resumes the session.
    Tokens storeOwner() {
        // The key is what separates this from storeOwnerSession(): with the session alone, the
        // boot stops at the one-time gate and does not reach the main screen.
        const Tokens tokens = storeOwnerSession();
        EXPECT_TRUE(c.storeLanKey());
        return tokens;
    }
    // The stored owner's session opened straight to the main screen.
    MainScreen* resumeOwner() {
        // This opens the computer, so whatever a test changes in `c.startup` must be set before
        // the call, as the refused-login test does with its flag.
        storeOwner();
        c.open();
        return c.waitForScreen<MainScreen>();
    }
    // gtest runs this even when a failed ASSERT has left the test body early. Closing comes before
    // settling, so work that the closing sets off can still finish while the fixture's members
    // exist.
    void TearDown() override {
        c.close();
        ct::settle();
    }
};

TEST_F(StartupFlow, SignsInAsOwnerOrMemberAndHandsOverTheSession) {
    struct Row {
        const char* name;
        QString email;
        models::Role role;
    };
    const Row rows[] = {{"owner", kOwner, models::Role::owner}, {"member", kMember, models::Role::member}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The backend is declared before the computer, so it is destroyed after it, also when a
        // failed ASSERT leaves the row before the close at its end.
        auto backend = backend::testing::startBackend();
        ct::StartupComputer c;
        c.setUp(backend->baseUrl());
        c.open();
        // No stored session: the boot screen opens the login screen without a message.
        auto* login = c.waitForScreen<LoginScreen>();
        ASSERT_NE(login, nullptr);
        EXPECT_FALSE(login->error().has_value());
        // A depth of 1 shows that the login screen replaced the boot screen; had it been pushed on
        // top, the depth would be 2. The same check follows for the main screen.
        EXPECT_EQ(c.nav()->depth(), 1);

        MainScreen* main = signInOn(c, row.email);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(c.nav()->depth(), 1) << "the main screen replaced the login screen";
        EXPECT_FALSE(main->startedWithoutCloud());
        EXPECT_EQ(main->pageService().session().accountId, kAccount);
        EXPECT_TRUE(main->pageService().hasHub()) << "connected to the hub";
        ASSERT_NE(main->deps().navigator, nullptr);
        EXPECT_EQ(main->deps().messenger, c.app->messenger());
        EXPECT_TRUE(main->deps().makeBootScreen);
        EXPECT_EQ(main->deps().routeBackGate, c.startup.routeBackGate) << "one gate across main screens";
        // Addresses are compared, not contents: sign-out has to clear the very store that this
        // sign-in wrote to.
        EXPECT_EQ(main->deps().signOut.credentials, &c.credentials);
        ASSERT_TRUE(c.account.current().has_value());
        EXPECT_EQ(c.account.current()->role(), row.role);
        EXPECT_TRUE(c.hasSession());
        // The owner's password gives key 1; the member's key is issued by the account service.
        EXPECT_TRUE(c.credentials.contains(QString::fromLatin1(services::LanKeyStore::kRingItem)));
        ASSERT_NE(main->lan(), nullptr) << "a key is held: the transport started and was handed over";
        EXPECT_EQ(pref(c.prefs, QStringLiteral("last_account_uid_v1")), kAccount);
        c.close();
        ct::settle();
    }
}

TEST_F(StartupFlow, AStoredSessionResumesStraightToTheMainScreen) {
    start();
    MainScreen* main = resumeOwner();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->startedWithoutCloud());
    EXPECT_TRUE(main->pageService().hasHub());
    EXPECT_NE(main->lan(), nullptr);
    EXPECT_EQ(pref(c.prefs, QStringLiteral("last_account_uid_v1")), kAccount) << "the account noted on boot";
}

TEST_F(StartupFlow, ARefusedLoginShowsTheBoardsRefusedCard) {
    start();
    // The run's one flag: the page service's queries set it, the board's card reads it.
    c.startup.session.refusal = &refusal;
    MainScreen* main = resumeOwner();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->deps().refusal, &refusal);
    ASSERT_TRUE(main->board());
    EXPECT_TRUE(main->board()->errorCard()->refusedCard()->isHidden());

    // The 403 rule is set only now, so the start-up's own queries were answered and the card above
    // is still hidden. Dropping the cached channels and asking for the layout again makes a new
    // query, which meets the rule.
    backend->setRouteRule(QStringLiteral("/query"), backend::RouteRule::forceStatus(403));
    main->pageService().layouts().invalidateChannelCache();
    main->shell().requestMainLayout();
    ASSERT_TRUE(ct::waitUntil([&] { return refusal.backendRefusesThisLogin(); }));
    // The board shows the refused card in place of its buttons.
    screens::BoardPane* board = main->board();
    // A second wait is needed because the flag and the board's page are separate states: the flag
    // can already be set while the board has not yet switched to its failed page.
    ASSERT_TRUE(ct::waitUntil([&] { return board->areaPage() == "failed"; }));
    EXPECT_FALSE(board->errorCard()->refusedCard()->isHidden());
}

TEST_F(StartupFlow, TheHandOverGivesTheMainScreenEveryServiceOfTheRoot) {
    start();
    c.startup.urlOpener = &browser;
    c.startup.session.refusal = &refusal;
    c.startup.wakeLock = std::make_shared<ct::FakeWakeLock>();
    ct::FakeAlertPlayer* player = nullptr;
    // The factory gives the player away and keeps only its raw address in `player`. That address
    // serves to check below that the main screen sounds this very object.
    c.startup.makeAudioPlayer = [&player]() -> std::unique_ptr<platform::AlertPlayer> {
        auto made = std::make_unique<ct::FakeAlertPlayer>();
        player = made.get();
        return made;
    };
    auto toasts = std::make_shared<ct::FakeToastOps::Record>();
    // `toasts` is captured by value, so the factory keeps a share of the record. It stays alive
    // after the test body returns, when TearDown closes the computer.
    c.startup.makeToastOps = [toasts] { return std::make_unique<ct::FakeToastOps>(toasts); };
    const Tokens tokens = storeOwner();
    c.open();
    MainScreen* main = c.waitForScreen<MainScreen>();
    ASSERT_NE(main, nullptr);
    const screens::MainScreenDeps& deps = main->deps();
    // The checks on addresses prove that the main screen works on the same objects as the root,
    // where an equal copy would let the two drift apart.
    EXPECT_EQ(deps.prefs, &c.prefs);
    EXPECT_EQ(deps.account, &c.account) << "the role gates the reply read pass";
    EXPECT_EQ(deps.urlOpener, &browser);
    EXPECT_EQ(deps.wakeLock, c.startup.wakeLock);
    EXPECT_EQ(deps.routeBackGate, c.startup.routeBackGate);
    ASSERT_NE(c.app->emergencyCarry(), nullptr);
    EXPECT_EQ(deps.emergencyCarry, c.app->emergencyCarry()) << "the root keeps what an emergency leaves behind";
    EXPECT_EQ(deps.accountBase, backend->baseUrl());
    EXPECT_EQ(deps.refusal, &refusal) << "the board's layout loads follow the queries' refusal";
    EXPECT_TRUE(deps.makeToastOps);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(&main->audioPlayer(), player);
    // The reply classifier acts for the stored session.
    ASSERT_TRUE(deps.sessionLookup);
    const services::StoredSession session = corvane::testing::awaitTask(deps.sessionLookup());
    EXPECT_EQ(session.jwt, tokens.jwt);
}

TEST_F(StartupFlow, AStoredSessionThatCannotResumeOpensTheLoginScreen) {
    struct Row {
        const char* name;
        QString jwt;
        bool unreadable;
        std::optional<QString> message;
        bool tokensKept;
    };
    const Row rows[] = {
        {"expired, no refresh token", ct::jwtExpiringIn(-3600, {{"outseta:accountUid", TestOffice::accountA}}), false,
         QStringLiteral("Session expired. Please sign in"), false},
        // A locked keyring is no sign-out: the login screen says so and the tokens stay.
        {"credential store unreadable", ct::jwtExpiringIn(3600), true,
         QStringLiteral("Couldn’t read the saved session on this device. Please sign in."), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ct::StartupComputer c;
        // Neither row needs a server at this address: an expired token without a refresh token and
        // an unreadable store are both expected to lead to the login screen without a connection.
        c.setUp(QStringLiteral("http://127.0.0.1:9"));
        c.storeSession(row.jwt);
        // Made unreadable only after the session was stored, so there is something to keep. The
        // last check of the row then shows that a failed read did not delete it, while the expired
        // row does lose its tokens.
        if (row.unreadable) c.credentials.unreadable << QString::fromLatin1(services::TokenStore::kJwtKey);
        c.open();
        auto* login = c.waitForScreen<LoginScreen>();
        ASSERT_NE(login, nullptr) << "never stuck on \"Resuming session…\"";
        EXPECT_EQ(login->error(), row.message);
        EXPECT_EQ(c.hasSession(), row.tokensKept);
        EXPECT_EQ(c.nav()->depth(), 1);
        c.close();
    }
}

TEST_F(StartupFlow, AHubThatRefusesTheTokenAsksForASignInWithoutRetry) {
    start();
    // Not signed by the backend: the hub answers 401.
    c.storeSession(
        ct::jwtExpiringIn(3600, {{"outseta:accountUid", TestOffice::accountA}, {"email", TestOffice::ownerA}}));
    // The key is stored so that the missing-key gate plays no part here, and the failure seen can
    // only come from the hub's answer.
    ASSERT_TRUE(c.storeLanKey());
    c.open();
    auto* boot = qobject_cast<BootScreen*>(c.current());
    ASSERT_NE(boot, nullptr);
    ASSERT_TRUE(ct::waitUntil([&] { return boot->view() == BootScreen::View::failure; }));
    EXPECT_EQ(boot->failure(), platform::ConnectFailure::rejected);
    EXPECT_EQ(boot->titleLabel()->text(), QStringLiteral("Please sign in again"));
    EXPECT_EQ(boot->bodyLabel()->text(),
              QStringLiteral("The saved session couldn’t be resumed on this device. Signing in again will fix it."));
    EXPECT_TRUE(boot->errorLabel()->isVisibleTo(boot));
    // Retry is hidden because the same token would be refused again; only the way to a new sign-in
    // is offered. An unknown failure, tested further down, does show the button.
    EXPECT_FALSE(boot->retryButton()->isVisibleTo(boot));
    EXPECT_TRUE(boot->signInInsteadButton()->isVisibleTo(boot));
    EXPECT_FALSE(c.hasSession()) << "a refused session is cleared";
    // A refusal ends the boot at once. Failures of other kinds get a second attempt after a 1 s
    // wait, so a count of 2 here would mean the 401 was treated like one of them.
    EXPECT_EQ(backend->requestsTo(QStringLiteral("/messagehub/negotiate")).size(), 1) << "no second attempt";

    click(boot->signInInsteadButton());
    auto* login = c.waitForScreen<LoginScreen>();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->error().has_value());
}

TEST_F(StartupFlow, ADeviceWithoutALanKeyPassesTheOneTimeGate) {
    start();
    storeOwnerSession();
    c.open();
    auto* boot = qobject_cast<BootScreen*>(c.current());
    ASSERT_NE(boot, nullptr);
    ASSERT_TRUE(ct::waitUntil([&] { return boot->view() == BootScreen::View::gate; }));
    EXPECT_EQ(boot->gateEmail(), kOwner);
    // The session is already gone while the gate is on screen, before its button is clicked.
    // Leaving the app at this point would not bring the old session back.
    EXPECT_FALSE(c.hasSession()) << "the gate leads to a fresh sign-in";
    EXPECT_EQ(boot->hookState()->pageService, nullptr) << "the connected set was disposed";

    click(boot->gateSignInButton());
    auto* login = c.waitForScreen<LoginScreen>();
    ASSERT_NE(login, nullptr);
    // The address shown on the gate is carried over to the login screen, so the user has only the
    // password left to type.
    EXPECT_EQ(login->emailField()->text(), kOwner);
    EXPECT_FALSE(login->error().has_value());
}

TEST_F(StartupFlow, AnUnreadableKeyStoreSkipsTheGateAndKeepsTheSession) {
    start();
    storeOwnerSession();
    // No key is stored, just as in the gate test above; the one difference is that both places a
    // key may be read from now fail. A failed read must not count as "no key", or a locked keyring
    // would cost the user the session.
    c.credentials.unreadable << QString::fromLatin1(services::LanKeyStore::kRingItem)
                             << QString::fromLatin1(services::LanKeyStore::kLegacyItem);
    c.open();
    MainScreen* main = c.waitForScreen<MainScreen>();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(c.hasSession());
}

TEST_F(StartupFlow, AnUnansweringHubResumesFromCacheOnTheBootClock) {
    struct Row {
        const char* name;
        bool silent;  // else every request is answered 503
    };
    for (const Row row : {Row{"silent hub", true}, Row{"hub answering 503", false}}) {
        SCOPED_TRACE(row.name);
        auto backend = backend::testing::startBackend();
        QTcpServer silent;
        // With no port given, the system picks a free one. The server takes connections but
        // nothing ever reads or answers them, so a request sent there stays open until a bound
        // ends it.
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        ct::LoopbackHttpServer busy;
        busy.setHandler(
            [](const ct::LoopbackHttpServer::Request&) { return ct::LoopbackHttpServer::Response::json(503, "{}"); });
        const QString hub =
            row.silent ? QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()) : busy.baseUrl().toString();
        ct::StartupComputer c;
        // Set before setUp so that the boot screen runs on it. Time on this source moves only
        // through advance(), which makes the limits below exact to the millisecond however slow
        // the machine is.
        c.bootTimers = std::make_shared<ct::ManualTimerSource>();
        c.setUp(backend->baseUrl(), hub);
        timeHubByTheBootClock(c);
        // The tokens come from the real backend, while the hub address given to setUp points at
        // the silent or busy server. The stored session is thus good, and only the hub fails.
        ASSERT_TRUE(c.storeSignedIn(backend->baseUrl(), kOwner));
        c.open();
        auto* boot = qobject_cast<BootScreen*>(c.current());
        ASSERT_NE(boot, nullptr);
        ct::ManualTimerSource& clock = *c.bootTimers;
        // Attempt 1 under way: its 15 s bound runs (or the 1 s wait after a quick 503).
        ASSERT_TRUE(ct::waitUntil([&] { return clock.activeCount() == 1; }));
        EXPECT_EQ(boot->view(), BootScreen::View::progress);
        EXPECT_EQ(boot->progressLabel()->text(), QStringLiteral("Resuming session…"));
        if (row.silent) {
            // Due times are points on the manual clock, not durations; it still stands at 0 here,
            // so the 15 s bound is due at 15000. Stepping 14999 and then 1 shows that the attempt
            // lasts right up to its bound.
            EXPECT_EQ(clock.nextDueMs(), 15000);
            clock.advance(14999);
            ct::runReadyEvents();  // what the step set off has run
            EXPECT_EQ(boot->attempt(), 1);
            clock.advance(1);
        }
        // The attempt failed and its set is disposed: the 1 s wait runs.
        const qint64 failedAt = clock.nowMs();
        // For the silent hub the failure falls at 15000 and the wait is due at 16000; for the 503
        // it falls at 0 and the wait is due at 1000. Taking the time from the clock lets one check
        // serve both rows.
        ASSERT_TRUE(ct::waitUntil([&] { return clock.nextDueMs() == failedAt + 1000; }));
        EXPECT_EQ(boot->attempt(), 1);
        clock.advance(999);
        ct::runReadyEvents();  // what the step set off has run
        EXPECT_EQ(boot->attempt(), 1) << "a second before the next attempt";
        clock.advance(1);
        ASSERT_TRUE(ct::waitUntil([&] { return boot->attempt() == 2; }));
        EXPECT_EQ(boot->progressLabel()->text(), QStringLiteral("Still trying…"));
        // In the silent row the second attempt starts at 16000, ends at 31000, and the settings
        // read gives up at 33000. The 503 row needs no more steps of the clock, since each request
        // is answered right away.
        if (row.silent) {
            const qint64 startedAt = clock.nowMs();
            ASSERT_TRUE(ct::waitUntil([&] { return clock.nextDueMs() == startedAt + 15000; }));
            clock.advance(14999);
            ct::runReadyEvents();  // what the step set off has run
            EXPECT_EQ(qobject_cast<MainScreen*>(c.current()), nullptr) << "a moment before the second bound";
            clock.advance(1);
            // The resumed session reads the account settings for at most 2 s from the silent backend.
            const qint64 resumedAt = clock.nowMs();
            ASSERT_TRUE(ct::waitUntil([&] { return clock.nextDueMs() == resumedAt + 2000; }));
            clock.advance(2000);
        }
        // The second failure resumes from what the device remembers.
        MainScreen* main = c.waitForScreen<MainScreen>();
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->startedWithoutCloud());
        EXPECT_FALSE(main->pageService().hasHub());
        EXPECT_EQ(main->pageService().session().accountId, kAccount);
        EXPECT_NE(main->lan(), nullptr) << "the transport starts without the cloud";
        EXPECT_TRUE(c.hasSession());
        // The real backend saw no connection request, which confirms that both attempts went to
        // the substitute hub and that the resume did not quietly turn to the cloud.
        EXPECT_TRUE(backend->requestsTo(QStringLiteral("/messagehub/negotiate")).isEmpty());
        silent.close();  // what it holds fails now
        c.close();
        ct::settle();
    }
}

TEST_F(StartupFlow, SignOutFromTheMainScreenClearsTheAccountAndLeavesTheLoginScreen) {
    start();
    c.open();
    MainScreen* main = signInOn(c, kOwner);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(ct::waitUntil([&] { return !c.nav()->isAnimating(); }));
    // Without this precondition, the later check that the key is gone would also pass if it had
    // never been stored.
    ASSERT_TRUE(c.credentials.contains(QString::fromLatin1(services::LanKeyStore::kRingItem)));
    // A screen above the main screen: sign-out removes it too.
    c.nav()->push(new QWidget);
    ASSERT_TRUE(ct::waitUntil([&] { return c.nav()->depth() == 2 && !c.nav()->isAnimating(); }));

    // Sign-out is a coroutine, and awaiting it runs it to its end before the checks. It takes the
    // main screen off the stack, so `main` must not be used after this statement.
    const bool done = corvane::testing::awaitTask(
        screens::signOut(c.nav(), main->deps().signOut, QStringLiteral("Session expired. Please sign in")));
    EXPECT_TRUE(done);
    auto* login = c.waitForScreen<LoginScreen>();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(ct::waitUntil([&] { return c.nav()->depth() == 1; })) << "the login screen is the only one";
    EXPECT_EQ(login->error(), QStringLiteral("Session expired. Please sign in"));
    EXPECT_FALSE(c.hasSession());
    EXPECT_FALSE(c.credentials.contains(QString::fromLatin1(services::TokenStore::kRefreshKey)));
    EXPECT_FALSE(c.credentials.contains(QString::fromLatin1(services::LanKeyStore::kRingItem)));
    EXPECT_FALSE(c.account.current().has_value());
    // The remembered account goes as well, so nothing left on the device names the account that
    // signed out.
    EXPECT_EQ(pref(c.prefs, QStringLiteral("last_account_uid_v1")), std::nullopt);

    // The next sign-in from the login screen sign-out left works as the first.
    login->passwordField()->setText(kPassword);
    login->emailField()->setText(kOwner);
    click(login->connectButton());
    EXPECT_NE(c.waitForScreen<MainScreen>(), nullptr);
}

TEST_F(StartupFlow, AFailureThatIsNeitherRefusalNorReachShowsRetryWhichConnectsAgain) {
    c.bootTimers = std::make_shared<ct::ManualTimerSource>();
    start();
    storeOwner();
    // Reads fail only from here on, after the owner's session and key are stored. The device id is
    // needed for each attempt and for the resume from memory, so this one fault blocks every way
    // to the main screen.
    c.prefs.setFailReadsOf(QStringLiteral("device_id_v1"), true);
    c.open();
    auto* boot = qobject_cast<BootScreen*>(c.current());
    ASSERT_NE(boot, nullptr);
    // Both attempts fail before the hub is asked; the resume cannot read the device either.
    ASSERT_TRUE(ct::waitUntil([&] { return c.bootTimers->nextDueMs() == 1000; }));
    // One step is enough: the first attempt failed at 0 without using its 15 s, the wait ends at
    // 1000, and the second attempt fails just as quickly.
    c.bootTimers->advance(1000);
    ASSERT_TRUE(ct::waitUntil([&] { return boot->view() == BootScreen::View::failure; }));
    EXPECT_EQ(boot->failure(), platform::ConnectFailure::unknown);
    EXPECT_EQ(boot->titleLabel()->text(), QStringLiteral("Couldn’t connect"));
    EXPECT_EQ(boot->bodyLabel()->text(), QStringLiteral("Something went wrong. Try again, or sign in."));
    EXPECT_TRUE(boot->errorLabel()->text().startsWith(QStringLiteral("device id unreadable")));
    EXPECT_TRUE(boot->retryButton()->isVisibleTo(boot));
    EXPECT_TRUE(c.hasSession()) << "an unknown failure keeps the session for a retry";

    c.prefs.setFailReadsOf(QStringLiteral("device_id_v1"), false);
    click(boot->retryButton());
    // Checked with no wait, so the click itself must switch the view. The text is again that of a
    // first attempt, not "Still trying…", so a retry starts the count afresh.
    EXPECT_EQ(boot->view(), BootScreen::View::progress);
    EXPECT_EQ(boot->progressLabel()->text(), QStringLiteral("Resuming session…"));
    MainScreen* main = c.waitForScreen<MainScreen>();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->startedWithoutCloud());
}

TEST_F(StartupFlow, AnExpiredTokenWhoseRefreshFailsIsStillTriedOnTheHub) {
    start();
    // Compare the expired row without a refresh token, which goes straight to the login screen:
    // having a refresh token, even a useless one, leads to the hub. No key is stored either, yet
    // the hub's refusal is expected and not the gate.
    c.storeSession(ct::jwtExpiringIn(-60, {{"outseta:accountUid", TestOffice::accountA}}), QStringLiteral("stale"));
    c.open();
    auto* boot = qobject_cast<BootScreen*>(c.current());
    ASSERT_NE(boot, nullptr);
    ASSERT_TRUE(ct::waitUntil([&] { return boot->view() == BootScreen::View::failure; }));
    EXPECT_EQ(backend->requestsTo(QStringLiteral("/messagehub/negotiate")).size(), 1) << "the old token was tried";
    EXPECT_EQ(boot->failure(), platform::ConnectFailure::rejected);
    EXPECT_FALSE(c.hasSession());
}

TEST_F(StartupFlow, ABootScreenCoveredWhileConnectingDisposesTheSetAndHandsNothingOver) {
    start();
    storeOwner();
    c.open();
    auto* boot = qobject_cast<BootScreen*>(c.current());
    ASSERT_NE(boot, nullptr);
    // Holding a share of the state keeps it readable whatever happens to the boot screen once it
    // is covered.
    const std::shared_ptr<services::SessionHookState> state = boot->hookState();
    ASSERT_TRUE(ct::waitUntil([&] { return state->pageService != nullptr; })) << "an attempt is under way";
    auto* cover = new QWidget;
    c.nav()->push(cover);
    ASSERT_TRUE(ct::waitUntil([&] { return state->pageService == nullptr; })) << "the set is disposed";
    // Settling first gives a late hand-over the time to happen. The search through the whole app
    // would then also find a main screen that had been placed beneath the cover.
    ct::settle();
    EXPECT_EQ(c.current(), cover);
    EXPECT_EQ(c.app->findChild<MainScreen*>(), nullptr) << "nothing was handed over";
    EXPECT_EQ(state->transport, nullptr);
    EXPECT_TRUE(c.hasSession());
}

TEST_F(StartupFlow, ALoginScreenCoveredOrClosedMidSignInDisposesTheAttemptAndHandsNothingOver) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "covered");
        auto backend = backend::testing::startBackend();
        ct::StartupComputer c;
        c.setUp(backend->baseUrl());
        c.open();
        auto* login = c.waitForScreen<LoginScreen>();
        ASSERT_NE(login, nullptr);
        ASSERT_TRUE(ct::waitUntil([&] { return !c.nav()->isAnimating(); }));
        // Both spies are in place before the sign-in is clicked, so no connection can be missed
        // and the two counts can be compared.
        QSignalSpy hubOpened(&backend->hub(), &backend::Hub::clientConnected);
        QSignalSpy hubClosed(&backend->hub(), &backend::Hub::clientDisconnected);
        QWidget* cover = nullptr;
        bool asked = false;
        // The moment the attempt asks the hub for a connection, the screen goes.
        QObject::connect(backend.get(), &backend::LocalBackend::requestRecorded, backend.get(),
                         [&](const backend::RecordedRequest& r) {
                             // The handler acts once per row: `cover` is set after the first
                             // request in one case, and `c.app` is empty after it in the other.
                             // Without these guards a further request would push a second cover or
                             // reach into a closed app.
                             if (r.path != u"/messagehub/negotiate" || cover || !c.app) return;
                             asked = true;
                             if (closed) {
                                 // This destroys the window and its screens in the middle of the
                                 // sign-in, so `login` is not used again after the click that
                                 // leads here.
                                 c.app.reset();
                             } else {
                                 cover = new QWidget;
                                 c.nav()->push(cover);
                             }
                         });
        login->emailField()->setText(kOwner);
        login->passwordField()->setText(kPassword);
        click(login->connectButton());
        // The attempt lets its services go: covered, once connected; closed, at once (a hub
        // connection made meanwhile is closed again).
        ASSERT_TRUE(
            ct::waitUntil([&] { return asked && c.lastWork.running() == 0 && hubClosed.size() == hubOpened.size(); }));
        // Equal counts also hold at 0 and 0, which is a valid end for the closed row. The covered
        // attempt does reach the hub before it is dropped, so there at least one connection must
        // have been opened.
        if (!closed) {
            EXPECT_FALSE(hubOpened.isEmpty());
        }
        ct::settle();
        // All widgets of the process are searched, not the children of the app, because in the
        // closed row there is no app left to search.
        for (QWidget* widget : QApplication::allWidgets())
            EXPECT_EQ(qobject_cast<MainScreen*>(widget), nullptr) << "nothing was handed over";
        if (!closed) {
            EXPECT_EQ(c.current(), cover);
        }
        c.close();
        ct::settle();
    }
}

TEST_F(StartupFlow, SignInInsteadAfterAnUnreachableOrUnknownFailureClearsTheTokens) {
    for (const bool unreachable : {true, false}) {
        SCOPED_TRACE(unreachable ? "unreachable" : "unknown");
        auto backend = backend::testing::startBackend();
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        ct::StartupComputer c;
        c.bootTimers = std::make_shared<ct::ManualTimerSource>();
        c.setUp(backend->baseUrl(),
                unreachable ? QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()) : QString());
        timeHubByTheBootClock(c);
        ASSERT_TRUE(c.storeSignedIn(backend->baseUrl(), kOwner));
        // Unknown: nothing can read the device id. Unreachable: the hub never answers,
        // and the device id fails only for the resume after the second attempt.
        if (!unreachable) c.prefs.setFailReadsOf(QStringLiteral("device_id_v1"), true);
        c.open();
        auto* boot = qobject_cast<BootScreen*>(c.current());
        ASSERT_NE(boot, nullptr);
        ct::ManualTimerSource& clock = *c.bootTimers;
        if (unreachable) {
            // Attempt 1 runs from 0 to 15000 and the wait ends at 16000; attempt 2 runs from there
            // to 31000. No wait follows the second one, so only the first pass steps over it.
            for (int attempt = 1; attempt <= 2; ++attempt) {
                const qint64 startedAt = clock.nowMs();
                ASSERT_TRUE(ct::waitUntil([&] { return clock.nextDueMs() == startedAt + 15000; }));
                // Switched on only when the second attempt's bound is already running, so that
                // attempt still fails for lack of an answer. The resume that follows can't read
                // the device id, which brings up the failure view where the main screen would have
                // opened.
                if (attempt == 2) c.prefs.setFailReadsOf(QStringLiteral("device_id_v1"), true);
                clock.advance(15000);
                if (attempt == 1) {
                    const qint64 failedAt = clock.nowMs();
                    ASSERT_TRUE(ct::waitUntil([&] { return clock.nextDueMs() == failedAt + 1000; }));
                    clock.advance(1000);
                }
            }
        } else {
            ASSERT_TRUE(ct::waitUntil([&] { return clock.nextDueMs() == 1000; }));
            clock.advance(1000);
        }
        ASSERT_TRUE(ct::waitUntil([&] { return boot->view() == BootScreen::View::failure; }));
        // In the unreachable row the resume fails on the device id too, yet the failure reported
        // is still that of the connection attempt.
        EXPECT_EQ(boot->failure(),
                  unreachable ? platform::ConnectFailure::unreachable : platform::ConnectFailure::unknown);
        EXPECT_TRUE(boot->signInInsteadButton()->isVisibleTo(boot));
        EXPECT_TRUE(c.hasSession()) << "the failure alone keeps the session";

        click(boot->signInInsteadButton());
        auto* login = c.waitForScreen<LoginScreen>();
        ASSERT_NE(login, nullptr);
        // Together with the check before the click, this shows that the user's choice clears the
        // tokens. A refusal by the hub differs: there they are gone as soon as the failure is
        // shown.
        EXPECT_FALSE(c.hasSession()) << "the user chose to sign in again";
        EXPECT_FALSE(c.credentials.contains(QString::fromLatin1(services::TokenStore::kRefreshKey)));
        silent.close();  // what it holds fails now
        c.close();
        ct::settle();
    }
}
