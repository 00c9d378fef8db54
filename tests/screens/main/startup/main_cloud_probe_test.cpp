/*
 * Exercises the periodic cloud probe of a main screen, from its timer to the route back to a boot
 * screen. Most cases open the screen with a stubbed probe and move the fixture's fake clock by
 * hand, so a started-without-cloud screen, a normal start and the shared route-back gate can each
 * be checked at exact times. The last case instead sends the real default probe to a loopback
 * server and checks how HTTP statuses map to reachable or not.
 */
#include "screens/main/startup/main_cloud_probe.h"

#include "platform/net_time_client.h"
#include "screens/main/main_screen.h"
#include "services/alerts/emergency_carry.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/main_screen_fixture.h"
#include "support/wait_until.h"
#include "ui/navigator.h"

#include <gtest/gtest.h>

using namespace corvane;
using Server = corvane::testing::LoopbackHttpServer;

namespace {

using MainCloudProbeTest = corvane::testing::MainScreenFixture;

TEST_F(MainCloudProbeTest, AResumedScreenRoutesBackOnceTheCloudAnswers) {
    int probes = 0;
    bool reachable = false;
    open(true, [&](screens::MainScreenDeps& d) {
        d.cloudProbe = [&]() -> QCoro::Task<bool> {
            ++probes;
            co_return reachable;
        };
    });
    // One millisecond short of the 30 s period, so this step and the next pin the first probe to
    // exactly 30000 ms.
    timers->advance(29999);
    EXPECT_EQ(probes, 0);
    timers->advance(1);
    ASSERT_TRUE(waitUntil([&] { return probes == 1; }));
    EXPECT_EQ(bootScreensMade, 0);

    // The stub captures this flag by reference, so the probe at 30 s answered false and the one at
    // 60 s answers true.
    reachable = true;
    timers->advance(30000);
    ASSERT_TRUE(waitUntil([&] { return bootScreensMade == 1; }));
    // The old screen is destroyed after the boot screen is made, so from here on the checks use
    // the navigator and the fixture's counters, not the screen.
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_EQ(navigator->current()->objectName(), QStringLiteral("bootScreen"));
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(timers->activeCount(), 0);
}

TEST_F(MainCloudProbeTest, ANormalStartNeverProbes) {
    int probes = 0;
    open(false, [&](screens::MainScreenDeps& d) {
        d.cloudProbe = [&]() -> QCoro::Task<bool> {
            ++probes;
            co_return true;
        };
    });
    timers->advance(120000);
    corvane::testing::settle();
    // A direct call asks nothing either, so the refusal sits in probe() itself and not just in a
    // timer that was left unarmed.
    corvane::testing::awaitTask(screen->cloudProbe()->probe());
    EXPECT_EQ(probes, 0);
    EXPECT_FALSE(screen->cloudProbe()->armed());
}

TEST_F(MainCloudProbeTest, ARouteBackSoonAfterTheLastOneWaitsForTheBootScreensConnect) {
    auto gate = std::make_shared<screens::CloudRouteBackGate>();
    // Stamped with the fake clock's present time, so the first probe below comes 0 ms after the
    // last route back. The stub always answers true, which leaves the gate as the one thing that
    // can hold the screen.
    gate->lastRouteBackAt = std::chrono::milliseconds(timers->nowMs());
    open(true, [&](screens::MainScreenDeps& d) {
        d.routeBackGate = gate;
        d.cloudProbe = []() -> QCoro::Task<bool> { co_return true; };
    });
    // A return to the foreground right after the boot screen's failed connect.
    corvane::testing::awaitTask(screen->cloudProbe()->probe());
    EXPECT_EQ(bootScreensMade, 0);
    EXPECT_FALSE(screen->cloudProbe()->routedBack());
    // The probe at 30 s is still inside the spacing; the one at 60 s routes back.
    timers->advance(30000);
    // Lets the probe due at 30 s run to its end; without this the zero below could pass just
    // because nothing had happened yet.
    corvane::testing::settle();
    EXPECT_EQ(bootScreensMade, 0);
    timers->advance(30000);
    ASSERT_TRUE(waitUntil([&] { return bootScreensMade == 1; }));
    // Routing back stamps the gate anew, here 60000 ms after the opening stamp, so the next
    // spacing counts from this moment.
    EXPECT_EQ(gate->lastRouteBackAt, std::chrono::milliseconds(timers->nowMs()));
}

// The route back leaves no moment without a road: the replaced screen goes after its
// slide, but its transport and its session hear on (what they hear of an emergency is
// carried) until the next session hears, then close.
TEST_F(MainCloudProbeTest, ARouteBackKeepsTheTransportAndSessionUntilTheNextSessionHears) {
    // Watches the transport without owning it; the factory hands ownership on through its return
    // value, and this turns null when the transport is destroyed.
    QPointer<services::LanTransport> lan;
    makeLan = [&lan] {
        services::LanTransportOptions options;
        options.bindAddress = QHostAddress(QHostAddress::LocalHost);
        // No fixed port: test processes run side by side.
        options.port = 0;
        options.interfaces = [] { return QList<services::LanInterface>{}; };
        options.routeText = []() -> std::optional<QString> { return std::nullopt; };
        std::unique_ptr<services::LanTransport> made = services::LanTransport::maybeCreate({}, options);
        lan = made.get();
        return made;
    };
    open(true, [](screens::MainScreenDeps& d) { d.cloudProbe = []() -> QCoro::Task<bool> { co_return true; }; });
    ASSERT_TRUE(lan);
    corvane::testing::awaitTask(screen->cloudProbe()->probe());
    ASSERT_TRUE(waitUntil([&] { return bootScreensMade == 1; }));
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); })) << "the screen goes after its slide";
    EXPECT_EQ(navigator->current()->objectName(), QStringLiteral("bootScreen"));
    // Gives pending work a chance to run first, so finding both objects alive afterwards shows
    // they are being kept, not just awaiting deletion.
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_FALSE(lan.isNull()) << "its transport still hears";
    EXPECT_FALSE(pageService.isNull()) << "and its session";
    EXPECT_TRUE(carry->departing());

    // The new session's hub hears.
    carry->handOver();
    ASSERT_TRUE(waitUntil([&] { return lan.isNull() && pageService.isNull(); }));
    EXPECT_FALSE(carry->departing());
}

TEST(MainCloudProbe, AnyAnswerBelow500IsReachable) {
    struct Row {
        const char* name;
        int status;
        bool drop;
        bool reachable;
    };
    const Row rows[] = {
        {"404 from the hub endpoint", 404, false, true},
        {"401", 401, false, true},
        {"503 from a proxy", 503, false, false},
        {"500", 500, false, false},
        {"no answer", 0, true, false},
    };
    // Each row gets a fresh server and an empty method, so no row can pass on what an earlier one
    // recorded.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Server server;
        QByteArray method;
        server.setHandler([&](const Server::Request& request) {
            method = request.method;
            Server::Response response;
            response.status = row.status;
            response.drop = row.drop;
            return response;
        });
        const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/messagehub")));
        services::SessionHttp http = services::SessionHttp::on(std::make_shared<platform::NetTime>());
        EXPECT_EQ(corvane::testing::awaitTask(screens::MainCloudProbe::defaultCloudProbe(http, url)), row.reachable);
        // The handler notes the method before it drops the connection, so the "no answer" row also
        // proves that its request arrived.
        EXPECT_EQ(method, QByteArray("HEAD"));
    }
}

}  // namespace
