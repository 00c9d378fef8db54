// The arrivals desk is the session's, not its screen's: the session's hand-over makes it
// beside the page service, the main screen and its compact panel show it, and when a route
// back replaces the screen, the desk stays with the session's roads (which hear on for the
// next session) and goes with them once they close: when the next session hears, or when the
// run quits meanwhile. On the application's own start-up against the in-process local backend.

#include "backend/local_backend.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/startup/main_cloud_probe.h"
#include "screens/session/startup_fixture.h"
#include "services/incoming/arrivals_desk.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"
#include "support/fake_toast_ops.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QPointer>

using namespace corvane;
namespace ct = corvane::testing;
using backend::RouteRule;
using backend::testing::TestOffice;
using screens::MainScreen;

namespace {

TEST(SessionDesk, OutlivesItsScreenUntilTheSessionsRoadsClose) {
    const QString negotiate = QStringLiteral("/messagehub/negotiate");
    enum class End { nextSessionHears, quit };
    struct Row {
        const char* name;
        End end;
    };
    const Row rows[] = {
        {"the next session hears", End::nextSessionHears},
        {"the run quits while the next session connects", End::quit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto backend = backend::testing::startBackend();
        // The hub refuses both attempts: the session resumes from cache, without the cloud.
        backend->setRouteRule(negotiate, RouteRule::forceStatus(503));
        ct::StartupComputer c;
        c.startup.makeAudioPlayer = []() -> std::unique_ptr<platform::AlertPlayer> {
            return std::make_unique<ct::FakeAlertPlayer>();
        };
        auto toasts = std::make_shared<ct::FakeToastOps::Record>();
        c.startup.makeToastOps = [toasts] { return std::make_unique<ct::FakeToastOps>(toasts); };
        c.setUp(backend->baseUrl());
        ASSERT_TRUE(c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(TestOffice::ownerA)));
        c.open();

        MainScreen* first = c.waitForScreen<MainScreen>();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->startedWithoutCloud());
        ASSERT_TRUE(ct::waitUntil([&] { return !c.nav()->isAnimating(); }));
        const QPointer<MainScreen> departing = first;
        const QPointer<services::ArrivalsDesk> desk = &first->desk();
        const QPointer<services::SignalRPageService> service = &first->pageService();
        EXPECT_EQ(&first->incoming()->desk(), desk.data()) << "the screen's incoming part shows the session's desk";
        EXPECT_TRUE(desk->mounted());

        // The cloud answers again; the new session's negotiation waits for the test.
        backend->clearRouteRules();
        backend->setRouteRule(negotiate, RouteRule::holdRequest());
        ct::awaitTask(first->cloudProbe()->probe());
        ASSERT_TRUE(first->cloudProbe()->routedBack());
        ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() == 1; })) << "the new session connects";
        // Not settle(): it would wait for the held negotiation's answer.
        ASSERT_TRUE(ct::waitUntil([&] { return departing.isNull() && !c.nav()->isAnimating(); }))
            << "the departing screen went after its slide";
        ASSERT_FALSE(desk.isNull()) << "the desk stays with its session's roads, which still hear";
        ASSERT_FALSE(service.isNull());
        EXPECT_FALSE(desk->mounted()) << "with its screen gone it takes no page";

        if (row.end == End::quit) {
            // The hub answers as the quit begins: the new session's connect ends within the quit's wait.
            backend->clearRouteRules();
            backend->releaseHeldRequests();
            EXPECT_TRUE(c.quit()) << "the quit ends cleanly with the departing session's desk alive";
            EXPECT_TRUE(desk.isNull());
            EXPECT_TRUE(service.isNull());
            continue;
        }
        backend->clearRouteRules();
        ASSERT_GE(backend->releaseHeldRequests(), 1);
        MainScreen* second = nullptr;
        ASSERT_TRUE(ct::waitUntil([&] {
            second = qobject_cast<MainScreen*>(c.current());
            return second && !second->startedWithoutCloud() && !c.nav()->isAnimating();
        })) << "the route back hands over to a new main screen";
        EXPECT_NE(&second->desk(), desk.data()) << "a new session, a new desk";
        EXPECT_TRUE(ct::waitUntil([&] { return desk.isNull() && service.isNull(); }))
            << "the old desk goes with its session's roads once the next session hears";
        EXPECT_TRUE(second->desk().mounted());
        EXPECT_TRUE(c.quit());
    }
}

}  // namespace
