// The hooks of a start-up screen and its state as the transport's arrivals,
// before any set of session services exists, and after the hand-over, when the
// transport and the coordinator keep calling them through the state that
// outlived the screen.

#include "services/delivery/session_hooks.h"

#include "screens/entry/boot_screen.h"
#include "screens/main/main_screen.h"
#include "screens/session/session_services.h"
#include "screens/session/startup_fixture.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_fixtures.h"
#include "services/delivery/signal_store.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace corvane;
namespace ct = corvane::testing;
using backend::testing::TestOffice;
using services::SessionHookState;

namespace {

// Collects the lines written while it lives.
class LogCapture {
public:
    // Empties the shared list before the handler goes in, so lines from an earlier capture cannot
    // satisfy this one's checks. Keep one capture alive at a time: a second one inside it would
    // clear what the first had collected.
    LogCapture() {
        lines().clear();
        _previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(_previous); }
    // Qt takes a plain function as message handler, which carries no object, so the lines sit in a
    // static that handle() can reach.
    static QStringList& lines() {
        static QStringList kept;
        return kept;
    }

private:
    // Keeps the bare message text and passes nothing on to the previous handler: while a capture
    // lives, its lines stay out of the normal output, which is why a failed check prints them
    // itself.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler _previous = nullptr;
};

}  // namespace

TEST(SessionHooks, BeforeAnySetTheHooksDropAndAnswerNothing) {
    for (const QString& tag : {QStringLiteral("[BootScreen]"), QStringLiteral("[LoginScreen]")}) {
        SCOPED_TRACE(tag.toStdString());
        auto state = std::make_shared<services::SessionHookState>(tag);
        const services::SessionHooks hooks = services::SessionHooks::bind(state);
        // Made anew for each tag, so the second round cannot pass on the first round's lines.
        LogCapture log;
        // The transport's side of the state: its arrivals.
        services::LanArrivals& arrivals = *state;
        arrivals.deliverFromLan(ct::page(QStringLiteral("s1"), {QStringLiteral("c1")}));
        arrivals.deliverAckFromLan(ct::ack(QStringLiteral("s2"), QStringLiteral("Front desk")));
        hooks.sendToPeers(ct::page(QStringLiteral("s3"), {QStringLiteral("c1")}));
        hooks.sendAckToPeers(ct::ack(QStringLiteral("s3"), QStringLiteral("Front desk")));
        // The list's contains() matches whole lines, so tag, wording and id must all agree: for
        // the first tag and page s1 that is "[BootScreen] LAN signal dropped: no coordinator yet
        // signalId=s1". The two outgoing s3 calls have no line checked; they only have to return.
        EXPECT_TRUE(log.lines().contains(tag + QStringLiteral(" LAN signal dropped: no coordinator yet signalId=s1")))
            << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.lines().contains(tag + QStringLiteral(" LAN ack dropped: no coordinator yet signalId=s2")));
        EXPECT_EQ(hooks.accountIdNow(), QString());
        EXPECT_TRUE(hooks.selectionNow().isEmpty());
        EXPECT_EQ(hooks.emergencyChannelIdNow(), std::nullopt);
    }
}

TEST(SessionHooks, ASetNotesItselfInTheStateAndIsDisposedInOrder) {
    // Declared outside the loop because the environment holds it by plain pointer: it has to
    // outlive both sets.
    platform::MemoryPreferenceStore prefs;
    for (const auto order : {screens::SessionBuildOrder::boot, screens::SessionBuildOrder::login}) {
        auto state = std::make_shared<services::SessionHookState>(QStringLiteral("[LoginScreen]"));
        screens::SessionEnvironment env;
        env.prefs = &prefs;
        env.netTime = std::make_shared<platform::NetTime>();
        env.apiBase = env.accountBase = QStringLiteral("http://127.0.0.1:9");
        std::unique_ptr<screens::SessionServices> set = screens::buildSessionServices(env, state, order);
        // An assertion rather than an expectation, since the lines below dereference these
        // members.
        ASSERT_TRUE(set->pageService && set->heartbeat && set->signalStore);
        EXPECT_EQ(state->coordinator, set->coordinator());
        EXPECT_EQ(state->pageService, set->pageService.get());
        EXPECT_TRUE(set->coordinator()->onSendToPeers) << "the peer-send hooks are set";
        EXPECT_TRUE(set->coordinator()->onSendAckToPeers);
        // A page from the local network reaches the newest set's coordinator.
        QSignalSpy pages(set->coordinator(), &services::DeliveryCoordinator::pages);
        state->deliverFromLan(ct::page(QStringLiteral("s1"), {QStringLiteral("c1")}));
        EXPECT_TRUE(ct::waitForCount(pages, 1));

        // Taken while the set still owns both services, as the set is moved away next. A QPointer
        // turns null when its object is destroyed, so it can be compared after the disposal, where
        // a plain pointer would dangle.
        const QPointer<services::HeartbeatService> heartbeat = set->heartbeat.get();
        const QPointer<services::SignalStore> store = set->signalStore.get();
        // Waits for the disposal to finish; the null checks below hold only after that.
        corvane::testing::awaitTask(screens::disposeSessionServices(std::move(set)));
        EXPECT_EQ(heartbeat, nullptr);
        EXPECT_EQ(store, nullptr);
        EXPECT_EQ(state->pageService, nullptr) << "the state forgets a disposed set";
        EXPECT_EQ(state->coordinator, nullptr);
    }
}

TEST(SessionHooks, AfterTheHandOverTheHooksReachTheMainScreensSet) {
    auto backend = backend::testing::startBackend();
    ct::StartupComputer c;
    c.setUp(backend->baseUrl());
    ASSERT_TRUE(c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(TestOffice::ownerA)));
    c.open();
    auto* boot = qobject_cast<screens::BootScreen*>(c.current());
    ASSERT_NE(boot, nullptr);
    // The shared pointer has to be taken while the boot screen is still current. The wait for the
    // main screen below lets the hand-over replace it, after which only the state may be used, not
    // boot.
    const std::shared_ptr<services::SessionHookState> state = boot->hookState();
    auto* main = c.waitForScreen<screens::MainScreen>();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(ct::waitUntil([&] { return c.nav()->depth() == 1 && !c.nav()->isAnimating(); }));
    ct::settle();
    // The emergency channel may arrive after the screen is up, and the comparison with it below
    // needs it present.
    ASSERT_TRUE(ct::waitUntil([&] { return main->pageService().session().emergencyChannelId.has_value(); }));

    // The boot screen is gone; its state still serves the handed-over set.
    EXPECT_EQ(state->pageService, &main->pageService());
    EXPECT_EQ(state->coordinator, &main->pageService().coordinator());
    EXPECT_EQ(state->transport, main->lan());
    EXPECT_EQ(state->accountIdNow(), QString::fromLatin1(TestOffice::accountA));
    EXPECT_EQ(state->emergencyChannelIdNow(), QString::fromLatin1(TestOffice::emergencyA));
    EXPECT_TRUE(state->selectionNow().contains(QString::fromLatin1(TestOffice::masterA)));
    // The spy is attached before the page is delivered, so a signal emitted during the call itself
    // counts too.
    QSignalSpy pages(&main->pageService().coordinator(), &services::DeliveryCoordinator::pages);
    state->deliverFromLan(ct::page(QStringLiteral("lan-1"), {QString::fromLatin1(TestOffice::masterA)}));
    EXPECT_TRUE(ct::waitForCount(pages, 1)) << "a page from the local network reaches the main screen's coordinator";
    // Destroys the root, so main dangles from here and only the state can still be asked. The
    // fixture's destructor quits only while a root exists, so after close() the settle below is
    // what gives leftover work its turn before the stores go.
    c.close();
    EXPECT_EQ(state->transport, nullptr) << "the main screen disposed the transport";
    ct::settle();
}

TEST(SessionHooks, WithTheLocalNetworkSwitchedOffNoTransportIsHandedOver) {
    auto backend = backend::testing::startBackend();
    ct::StartupComputer c;
    c.setUp(backend->baseUrl());
    // Written before the root opens, so the start-up finds it. The sign-in below stores the local
    // network key as usual, which leaves the switch, not a missing key, as the reason for having
    // no transport.
    ASSERT_TRUE(c.prefs.writeFlag(QStringLiteral("lan_enabled_v1"), false));
    ASSERT_TRUE(c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(TestOffice::ownerA)));
    c.open();
    auto* boot = qobject_cast<screens::BootScreen*>(c.current());
    ASSERT_NE(boot, nullptr);
    const std::shared_ptr<services::SessionHookState> state = boot->hookState();
    auto* main = c.waitForScreen<screens::MainScreen>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->lan(), nullptr);
    EXPECT_EQ(state->transport, nullptr);
    // The peer-send hooks run and do nothing.
    main->pageService().coordinator().onSendToPeers(ct::page(QStringLiteral("p"), {QStringLiteral("c1")}));
    main->pageService().coordinator().onSendAckToPeers(ct::ack(QStringLiteral("p"), QStringLiteral("Desk")));
    c.close();
    ct::settle();
}

// A computer left running learns of a role change and heals a key split through its
// heartbeat, with nothing but the set the start-up screens build.
TEST(SessionHooks, AfterEachHeartbeatTheProfileIsReadAndAnIssuedKeyAskedFor) {
    auto backend = backend::testing::startBackend();
    ct::StartupComputer c;
    c.setUp(backend->baseUrl());
    const QString account = QString::fromLatin1(TestOffice::accountA);
    ASSERT_TRUE(c.storeLanKey());
    // The key just stored was derived from the password and does not count as issued. Checking
    // this first means an issued key found later must have been fetched during the test.
    ASSERT_FALSE(c.ring.ring().hasIssuedKey());
    const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);

    auto state = std::make_shared<services::SessionHookState>(QStringLiteral("[BootScreen]"));
    // Built straight from the fixture's session settings; open() is not called, so no screen can
    // do the fetching.
    std::unique_ptr<screens::SessionServices> set =
        screens::buildSessionServices(c.startup.session, state, screens::SessionBuildOrder::boot);
    corvane::testing::awaitTask(set->pageService->connect(QStringLiteral("dev-running"),
                                                          QString::fromLatin1(TestOffice::ownerA), account, token));
    ASSERT_TRUE(ct::waitUntil([&] { return !backend->requestsTo(QStringLiteral("/v1/device/heartbeat")).isEmpty(); }));
    EXPECT_TRUE(ct::waitUntil([&] { return c.ring.ring().hasIssuedKey(); })) << "the issued key was fetched";
    // Each try scans the whole request list in order with the flag reset, and a profile read
    // counts only after a heartbeat. Profile then heartbeat gives false; profile, heartbeat,
    // profile gives true at the third request.
    EXPECT_TRUE(ct::waitUntil([&] {
        bool reported = false;
        for (const auto& r : backend->requests()) {
            reported = reported || r.path == u"/v1/device/heartbeat";
            if (reported && r.method == "GET" && r.path == u"/v1/account") return true;
        }
        return false;
    })) << "the profile was read after the report";
    // The set goes before close(), which destroys the refresher that the set's environment points
    // to.
    corvane::testing::awaitTask(screens::disposeSessionServices(std::move(set)));
    c.close();
    ct::settle();
}
