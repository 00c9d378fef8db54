// An emergency that comes while the session changes is not lost: a session resumed
// without the cloud routes back through the boot screen once the cloud answers, and its
// session and local-network transport hear on until the new session hears. An emergency
// the departing session hears as the route back replaces its screen, or while the new
// session connects (its hub's negotiation held), reaches the main screen as it departs.
// That screen has left the stack: it takes no hold and sounds nothing. The hub has not
// answered, so the emergency does not wait for it: the boot screen resumes without the
// cloud at once, and the main screen it hands over to shows the takeover with its alarm
// (and, behind it, the page that came after); once answered, the route back is taken again.
// An emergency the new session's hub sends after it connects, before the main screen
// listens, takes over the main screen that hears the hub. Acknowledge there posts the
// acknowledgement. On the application's own start-up against the in-process local backend.

#include "backend/hub.h"
#include "backend/json_util.h"
#include "screens/entry/boot_screen.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/startup/main_cloud_probe.h"
#include "screens/session/startup_fixture.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/incoming/arrivals_desk.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"
#include "support/fake_toast_ops.h"
#include "support/page_samples.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/overlay_hold.h"
#include "ui/themed_button.h"
#include "widgets/alerts/emergency_takeover.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDateTime>
#include <QPointer>
#include <QTest>
#include <QWindow>

using namespace corvane;
namespace ct = corvane::testing;
using backend::RouteRule;
using backend::testing::TestOffice;
using screens::MainScreen;

namespace {

const QString kNegotiate = QStringLiteral("/messagehub/negotiate");
const QString kLanKey = QStringLiteral("/v1/account/lan-key");

// A page as the hub sends it to every connection of the account.
backend::Json hubPage(const QString& id, const QString& channel, const QString& message) {
    backend::Json m = backend::Json::object();
    m["Id"] = id.toStdString();
    m["MessageName"] = "NotifySignalBroadcasted";
    m["OriginAccountId"] = TestOffice::accountA;
    m["OriginDeviceId"] = "another-device";
    m["Created"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    m["SignalId"] = id.toStdString();
    m["Message"] = message.toStdString();
    m["Channels"] = backend::Json::array({channel.toStdString()});
    m["Acknowledgments"] = backend::Json::array();
    return m;
}

int acknowledgementsOf(const backend::LocalBackend& backend, const QString& signalId) {
    int n = 0;
    for (const auto& r : backend.requestsTo(QStringLiteral("/command")))
        if (r.messageName() == u"AcknowledgeSignal" && r.body.contains(signalId.toUtf8())) ++n;
    return n;
}

// How often the player was asked for the emergency's alarm.
int alarmsIn(const ct::FakeAlertPlayer& player) {
    return int(std::count_if(player.played.cbegin(), player.played.cend(),
                             [](const QString& asset) { return asset.contains(QStringLiteral("emergency")); }));
}

// A computer of the office with fake sound and toasts, signed in before this start, which
// met the emergency channel in an earlier session.
bool signedInBefore(ct::StartupComputer& c, backend::LocalBackend& backend) {
    c.startup.makeAudioPlayer = []() -> std::unique_ptr<platform::AlertPlayer> {
        return std::make_unique<ct::FakeAlertPlayer>();
    };
    auto toasts = std::make_shared<ct::FakeToastOps::Record>();
    c.startup.makeToastOps = [toasts] { return std::make_unique<ct::FakeToastOps>(toasts); };
    c.setUp(backend.baseUrl());
    if (!c.storeSignedIn(backend.baseUrl(), QString::fromLatin1(TestOffice::ownerA))) return false;
    services::KnownEmergencyIdsStore(c.prefs).add(QString::fromLatin1(TestOffice::emergencyA));
    return true;
}

QString incomingId(MainScreen* screen) {
    const auto& page = screen->incoming()->desk().incoming();
    return page ? page->signalId() : QString();
}

// The emergency takes over the screen with its alarm; a real click where the user sees
// Acknowledge posts it, the alarm stops, and the page behind it (if any) comes up.
void answerOn(ct::StartupComputer& c, backend::LocalBackend& backend, MainScreen* screen, const QString& sos,
              const QString& behind) {
    EXPECT_EQ(incomingId(screen), sos);
    EXPECT_TRUE(c.nav()->routesHeld());
    auto& player = dynamic_cast<ct::FakeAlertPlayer&>(screen->audioPlayer());
    EXPECT_TRUE(player.playing && player.looping) << "its alarm sounds";
    ui::ThemedButton* acknowledge = screen->incoming()->takeoverView()->takeover()->acknowledgeButton();
    ASSERT_TRUE(ct::waitUntil([&] { return acknowledge->isVisible() && acknowledge->isEnabled(); }));
    const QPoint point = acknowledge->mapTo(c.app.get(), acknowledge->rect().center());
    QWidget* hit = c.app->childAt(point);
    EXPECT_TRUE(hit == acknowledge || acknowledge->isAncestorOf(hit));
    ASSERT_TRUE(c.app->windowHandle());
    QTest::mouseClick(c.app->windowHandle(), Qt::LeftButton, {}, point);
    EXPECT_TRUE(ct::waitUntil([&] { return acknowledgementsOf(backend, sos) == 1; })) << "it posts";
    EXPECT_TRUE(ct::waitUntil([&] { return !screen->incoming()->takeoverView()->isVisible(); }));
    if (behind.isEmpty()) {
        EXPECT_FALSE(player.playing) << "the alarm stops";
    } else {
        // The alarm stops; the page behind it comes up and sounds once.
        EXPECT_TRUE(ct::waitUntil([&] { return incomingId(screen) == behind && !player.looping; }));
    }
}

TEST(EmergencyAcrossSessions, AnEmergencyHeardWhileTheSessionChangesTakesOverTheNextMainScreen) {
    enum class When { closing, connecting, mounting };
    struct Row {
        const char* name;
        When when;
        bool pageBehind;  // an ordinary page comes after it
    };
    const Row rows[] = {
        {"as the route back replaces the screen", When::closing, false},
        {"while the new session connects, with a page behind it", When::connecting, true},
        {"from the new session's hub before the main screen mounts", When::mounting, false},
    };
    const QString emergencyChannel = QString::fromLatin1(TestOffice::emergencyA);
    const QString frontDesk = QString::fromLatin1(TestOffice::accountChannelA);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        backend::BackendSettings settings;
        settings.recordBodies = true;
        auto backend = backend::testing::startBackend(settings);
        // The hub refuses both attempts: the session resumes from cache, without the cloud.
        backend->setRouteRule(kNegotiate, RouteRule::forceStatus(503));
        ct::StartupComputer c;
        ASSERT_TRUE(signedInBefore(c, *backend));
        c.open();

        MainScreen* first = c.waitForScreen<MainScreen>();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->startedWithoutCloud());
        ASSERT_NE(first->lan(), nullptr);
        ASSERT_TRUE(ct::waitUntil([&] { return !c.nav()->isAnimating(); }));
        const QPointer<MainScreen> departing = first;
        const QPointer<services::SignalRPageService> oldService = &first->pageService();
        auto* oldPlayer = dynamic_cast<ct::FakeAlertPlayer*>(&first->audioPlayer());
        ASSERT_NE(oldPlayer, nullptr);
        int alarmsWhileLeaving = 0;
        const int holdsBefore = c.nav()->overlayHold()->holds();
        const QString sos = QStringLiteral("sos-%1").arg(int(row.when));
        const QString behind = QStringLiteral("behind-%1").arg(sos);
        const auto heard = [&] {
            ASSERT_TRUE(oldService) << "the old session still listens";
            oldService->coordinator().deliverSignal(
                ct::pageFromElsewhere(sos, emergencyChannel, QStringLiteral("EMERGENCY: Room 3")));
            if (row.pageBehind)
                oldService->coordinator().deliverSignal(
                    ct::pageFromElsewhere(behind, frontDesk, QStringLiteral("Room 1 ready")));
        };
        if (row.when == When::closing) {
            // Heard as the route back began, published a turn later: by then the route
            // back has replaced the screen.
            QObject::connect(c.nav(), &ui::Navigator::popped, first, [&](QWidget* screen) {
                if (screen == departing) heard();
            });
        }
        // The cloud answers again; the new session's negotiation waits for the test.
        backend->clearRouteRules();
        backend->setRouteRule(kNegotiate, RouteRule::holdRequest());
        ct::awaitTask(first->cloudProbe()->probe());
        ASSERT_TRUE(first->cloudProbe()->routedBack());
        if (row.when == When::connecting) heard();
        ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() == 1; })) << "the new session connects";
        // Not settle(): it would wait for the held negotiation's answer. The player goes
        // with the screen: it is read while the screen lives.
        ASSERT_TRUE(ct::waitUntil([&] {
            if (departing) alarmsWhileLeaving = alarmsIn(*oldPlayer);
            return departing.isNull() && !c.nav()->isAnimating();
        })) << "the departing screen went after its slide";
        EXPECT_EQ(c.nav()->overlayHold()->holds(), holdsBefore) << "it took no hold";
        EXPECT_EQ(alarmsWhileLeaving, 0) << "and sounded no alarm";
        const bool heardByTheDeparting = row.when != When::mounting;
        if (!heardByTheDeparting) {
            EXPECT_NE(qobject_cast<screens::BootScreen*>(c.current()), nullptr);
        }

        if (heardByTheDeparting) {
            MainScreen* second = nullptr;
            ASSERT_TRUE(ct::waitUntil([&] {
                second = qobject_cast<MainScreen*>(c.current());
                return second && second->incoming()->takeoverView()->isVisible() && !c.nav()->isAnimating();
            })) << "the boot screen resumes without the hub at once, and the emergency takes over";
            EXPECT_TRUE(second->startedWithoutCloud());
            EXPECT_GT(backend->heldRequests(), 0) << "while the hub has still not answered";
            answerOn(c, *backend, second, sos, row.pageBehind ? behind : QString());
            // The user dismisses the page that came up behind it (it lingers until then).
            if (row.pageBehind) second->incoming()->desk().dismissIncoming();
            // Answered: the route back is taken again at once, and now the hub answers.
            backend->clearRouteRules();
            backend->releaseHeldRequests();
            // Watched, not compared by address: a screen made after it went may take its place.
            const QPointer<MainScreen> resumed = second;
            MainScreen* third = nullptr;
            ASSERT_TRUE(ct::waitUntil([&] {
                third = qobject_cast<MainScreen*>(c.current());
                return third && third != resumed.data() && !third->startedWithoutCloud() && !c.nav()->isAnimating();
            })) << "the route back is taken again";
            ASSERT_TRUE(ct::settle());
            EXPECT_FALSE(third->incoming()->takeoverView()->isVisible()) << "answered, it never comes back";
            EXPECT_EQ(acknowledgementsOf(*backend, sos), 1);
            c.close();
            ct::settle();
            continue;
        }

        backend->clearRouteRules();
        // The boot screen hands over only once this device's key is asked for: held, the new
        // session has connected and its hub sends while no main screen listens yet.
        if (row.when == When::mounting) backend->setRouteRule(kLanKey, RouteRule::holdRequest());
        ASSERT_EQ(backend->releaseHeldRequests(), 1);
        if (row.when == When::mounting) {
            ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() == 1; })) << "the key is asked for";
            ASSERT_EQ(backend->hub().connectionCount(QString::fromLatin1(TestOffice::accountA)), 1);
            EXPECT_NE(qobject_cast<screens::BootScreen*>(c.current()), nullptr);
            const QString account = QString::fromLatin1(TestOffice::accountA);
            backend->hub().pushToAccount(account, hubPage(sos, emergencyChannel, QStringLiteral("EMERGENCY: Room 3")));
            backend->clearRouteRules();
            ASSERT_EQ(backend->releaseHeldRequests(), 1);
        }
        MainScreen* second = nullptr;
        ASSERT_TRUE(ct::waitUntil([&] {
            second = qobject_cast<MainScreen*>(c.current());
            return second && second->incoming()->takeoverView()->isVisible() && !c.nav()->isAnimating();
        })) << "the boot screen hands over and the new main screen shows the emergency";
        EXPECT_FALSE(second->startedWithoutCloud());
        answerOn(c, *backend, second, sos, row.pageBehind ? behind : QString());
        c.close();
        ct::settle();
    }
}

}  // namespace

namespace {

// Thirty ordinary pages come behind an emergency after the new session's hub connects and
// before the main screen listens (the boot's key request held): the emergency still takes
// over when the main screen starts, with its alarm, and the newest page waits behind it.
TEST(EmergencyAcrossSessions, ThirtyPagesBehindAnEmergencyBeforeTheMainScreenListensDoNotPushItOut) {
    const QString emergencyChannel = QString::fromLatin1(TestOffice::emergencyA);
    const QString master = QString::fromLatin1(TestOffice::masterA);
    const QString account = QString::fromLatin1(TestOffice::accountA);
    backend::BackendSettings settings;
    settings.recordBodies = true;
    auto backend = backend::testing::startBackend(settings);
    ct::StartupComputer c;
    ASSERT_TRUE(signedInBefore(c, *backend));
    backend->setRouteRule(kLanKey, RouteRule::holdRequest());
    c.open();
    ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() == 1; })) << "the key is asked for";
    ASSERT_EQ(backend->hub().connectionCount(account), 1);
    auto* boot = qobject_cast<screens::BootScreen*>(c.current());
    ASSERT_NE(boot, nullptr);
    // The device's echo pinned the master channel: its pages are heard.
    ASSERT_TRUE(ct::waitUntil([&] {
        const QPointer<services::SignalRPageService> service = boot->hookState()->pageService;
        return service && service->session().isSelected(master);
    }));
    int arrived = 0;
    QObject::connect(&boot->hookState()->pageService->coordinator(), &services::DeliveryCoordinator::pages, boot,
                     [&arrived] { ++arrived; });
    backend->hub().pushToAccount(
        account, hubPage(QStringLiteral("sos-30"), emergencyChannel, QStringLiteral("EMERGENCY: Room 3")));
    for (int i = 0; i < 30; ++i)
        backend->hub().pushToAccount(
            account, hubPage(QStringLiteral("behind-%1").arg(i), master, QStringLiteral("Room %1 ready").arg(i)));
    // Not settle(): it would wait for the held key request's answer.
    ASSERT_TRUE(ct::waitUntil([&] { return arrived == 31; })) << "the session heard them all";
    EXPECT_NE(qobject_cast<screens::BootScreen*>(c.current()), nullptr) << "no main screen listens yet";
    backend->clearRouteRules();
    // The boot's key request, and the heartbeat's when it came meanwhile.
    ASSERT_GE(backend->releaseHeldRequests(), 1);

    MainScreen* made = nullptr;
    ASSERT_TRUE(ct::waitUntil([&] {
        made = qobject_cast<MainScreen*>(c.current());
        return made && made->incoming()->takeoverView()->isVisible() && !c.nav()->isAnimating();
    })) << "the emergency takes over";
    EXPECT_EQ(incomingId(made), QStringLiteral("sos-30"));
    auto& player = dynamic_cast<ct::FakeAlertPlayer&>(made->audioPlayer());
    EXPECT_TRUE(ct::waitUntil([&] { return player.playing && player.looping; })) << "its alarm sounds";
    EXPECT_EQ(alarmsIn(player), 1);
    const auto waiting = made->incoming()->desk().waitingPage();
    ASSERT_TRUE(waiting.has_value());
    EXPECT_EQ(waiting->signalId(), QStringLiteral("behind-29"));
    EXPECT_TRUE(c.quit());
}

}  // namespace
