// Quitting keeps what the user already did: an acknowledgement, a page and a setup
// change still on their way when the window closes reach the backend when it answers
// within the quit's bound; when it does not, the quit still ends within the bound and
// names in the log what it could not deliver. One computer of the test office on the
// application's own start-up, quitting as the entry ends a run.

#include "platform/http_in_flight.h"
#include "platform/unawaited_task.h"
#include "screens/entry/login_screen.h"
#include "screens/main/header/main_header.h"
#include "screens/main/header/settings_button.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/session/startup_fixture.h"
#include "screens/setup/rooms/account_sections.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/setup_screen.h"
#include "services/activity/category_lines.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/incoming/arrivals_desk.h"
#include "services/page/page_service.h"
#include "support/wait_until.h"
#include "ui/app_dialog.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

using namespace corvane;
namespace ct = corvane::testing;
using backend::RouteRule;
using backend::testing::TestOffice;
using screens::MainScreen;
using screens::SetupScreen;

namespace {

const QString kQuitAccount = QString::fromLatin1(TestOffice::accountA);
const QString kIncomingId = QStringLiteral("5e1f0000-0000-4000-8000-0000000000c1");
const QString kPageText = QStringLiteral("Room 4 ready");
const QString kSetupWritten = QStringLiteral("key=multipleRooms;value=true");

QCoro::Task<void> sendRoomPage(services::SignalRPageService* pages) {
    const QStringList values{QStringLiteral("Room 4")};
    const QString message = kPageText;
    const bool posted = co_await pages->broadcast(values, message);
    Q_UNUSED(posted);
}

struct QuitKeepsWorkTest : ::testing::Test {
    std::unique_ptr<backend::LocalBackend> backend = backend::testing::startBackend();
    ct::StartupComputer c;
    MainScreen* main = nullptr;
    // The page service's lines: what it finishes and what it names as not delivered.
    ct::CategoryLines lines{QByteArrayLiteral("SignalRPageService")};

    void SetUp() override {
        backend->setRecordBodies(true);
        c.setUp(backend->baseUrl());
        ASSERT_TRUE(c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(TestOffice::ownerA)));
        c.open();
        main = c.waitForScreen<MainScreen>();
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        if (c.app) c.close();
        backend->clearRouteRules();
        backend->releaseHeldRequests();
        ct::settle();
    }

    // For the quits whose work the backend answers: bounds no slow machine reaches, so the
    // verdict is what the quit keeps, not how fast it ran.
    static constexpr std::chrono::milliseconds kRoomyBound{60000};
    void giveTheQuitRoom() { main->pageService().waits().commandsGrace = kRoomyBound; }

    void hold(const char* route) { backend->setRouteRule(QString::fromLatin1(route), RouteRule::holdRequest()); }
    // Takes up what is held, and everything after it at once.
    void release() {
        backend->clearRouteRules();
        backend->releaseHeldRequests();
    }
    bool arrived(const QString& messageName, const QString& text) const {
        for (const backend::RecordedRequest& r : backend->requestsTo(QStringLiteral("/command")))
            if (r.messageName() == messageName && QString::fromUtf8(r.body).contains(text)) return true;
        return false;
    }

    // Another computer pages and it shows here.
    void receiveAPage() {
        backend::testing::Http other(backend->baseUrl());
        const auto posted =
            other.postJson(QStringLiteral("/command"),
                           backend::testing::command({{"MessageName", "BroadcastSignal"},
                                                      {"SignalId", kIncomingId.toStdString()},
                                                      {"Message", "Come to room 2"},
                                                      {"ComposedMessage", models::Json::array()},
                                                      {"ChannelIds", models::Json::array({TestOffice::masterA})}},
                                                     kQuitAccount, QStringLiteral("other-device")),
                           backend->issueAccessToken(QString::fromLatin1(TestOffice::memberA), kQuitAccount));
        ASSERT_EQ(posted.status, 200);
        services::ArrivalsDesk& incoming = main->incoming()->desk();
        ASSERT_TRUE(
            ct::waitUntil([&] { return incoming.incoming() && incoming.incoming()->signalId() == kIncomingId; }));
    }
    // As the banner's button does.
    void acknowledgeThePage() {
        platform::startUnawaited(main->incoming()->desk().acknowledge(), QStringLiteral("Acknowledge"));
        ASSERT_TRUE(ct::waitUntil([&] { return arrived(QStringLiteral("AcknowledgeSignal"), kIncomingId); }));
    }
    void sendAPage() {
        platform::startUnawaited(sendRoomPage(&main->pageService()), QStringLiteral("Page"));
        ASSERT_TRUE(ct::waitUntil([&] { return arrived(QStringLiteral("BroadcastSignal"), kPageText); }));
    }
    // Setup opened from the settings button, as the user does.
    SetupScreen* openSetup() {
        main->header()->settingsButton()->click();
        ui::AppDialog* chooser = nullptr;
        if (!ct::waitUntil(
                [&] { return (chooser = main->findChild<ui::AppDialog*>(QStringLiteral("configChooser"))); }))
            return nullptr;
        QTest::mouseClick(chooser->findChild<widgets::CorvButton*>(QStringLiteral("config-Setup")), Qt::LeftButton);
        SetupScreen* setup = c.waitForScreen<SetupScreen>();
        if (!setup) return nullptr;
        screens::setup::AccountSections& account = setup->rooms().account();
        if (!ct::waitUntil([&] { return account.roomTimersSection() == screens::setup::SectionState::ready; }))
            return nullptr;
        return setup;
    }

    backend::Account& office() { return *backend->state().account(kQuitAccount); }
    bool acknowledgedHere() {
        const backend::Signal* page = office().signal(kIncomingId);
        if (!page) return false;
        for (const backend::Ack& ack : page->acks)
            if (ack.deviceId != QStringLiteral("other-device")) return true;
        return false;
    }
    bool pageKept() {
        for (const backend::Signal& page : office().pages)
            if (page.message == kPageText) return true;
        return false;
    }
    bool setupWritten() {
        for (const backend::Layout& layout : office().layouts)
            if (QString::fromStdString(layout.itemSets.dump()).contains(kSetupWritten)) return true;
        return false;
    }
};

TEST_F(QuitKeepsWorkTest, AnAcknowledgementAndAPageStillPostedReachTheBackendAnsweringWithinTheBound) {
    receiveAPage();
    hold("/command#AcknowledgeSignal");
    hold("/command#BroadcastSignal");
    acknowledgeThePage();
    sendAPage();
    ASSERT_FALSE(acknowledgedHere());
    ASSERT_FALSE(pageKept());

    // The backend answers once the session, closing, waits for them: within the bound.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (lines.lines().filter(QStringLiteral("Finishing before the session closes")).isEmpty()) return;
        answer.stop();
        release();
    });
    answer.start();
    giveTheQuitRoom();
    EXPECT_TRUE(c.quit(kRoomyBound));
    EXPECT_TRUE(acknowledgedHere());
    EXPECT_TRUE(pageKept());
    EXPECT_TRUE(lines.lines().filter(QStringLiteral("Not delivered")).isEmpty())
        << lines.lines().join(u'\n').toStdString();
}

TEST_F(QuitKeepsWorkTest, ASetupChangeStillBeingMadeReachesTheBackendAnsweringWithinTheBound) {
    SetupScreen* setup = openSetup();
    ASSERT_NE(setup, nullptr);
    ASSERT_FALSE(setupWritten());
    // The change first reads the account's settings: that read is held.
    hold("/query");
    setup->rooms().account().saveMultipleRooms(true);
    ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));

    // The backend answers as soon as the quit began.
    QTimer::singleShot(0, backend.get(), [this] { release(); });
    giveTheQuitRoom();
    EXPECT_TRUE(c.quit(kRoomyBound));
    EXPECT_TRUE(setupWritten());
}

TEST_F(QuitKeepsWorkTest, WhatTheBackendDoesNotAnswerWithinTheBoundIsNamedAndTheQuitEndsInTime) {
    // Setup is open first: the held commands reach the quit long before their own timeout,
    // however slow the machine is at opening it.
    SetupScreen* setup = openSetup();
    ASSERT_NE(setup, nullptr);
    receiveAPage();
    hold("/command");
    acknowledgeThePage();
    sendAPage();
    setup->rooms().account().saveMultipleRooms(true);
    ASSERT_TRUE(ct::waitUntil([&] {
        return arrived(QStringLiteral("ReplaceLayoutItemSets"), kSetupWritten) ||
               arrived(QStringLiteral("CreateLayout"), kSetupWritten);
    }));

    QElapsedTimer quitting;
    quitting.start();
    c.quit();
    // Bounded by construction; twice the bound only catches a quit that hangs.
    EXPECT_LT(quitting.elapsed(), 2 * screens::kLastWorkBound.count());
    const QStringList notDelivered = lines.lines().filter(QStringLiteral("Not delivered before the session closed"));
    EXPECT_EQ(notDelivered.filter(QStringLiteral("AcknowledgeSignal ") + kIncomingId).size(), 1);
    EXPECT_EQ(notDelivered.filter(QStringLiteral("BroadcastSignal")).filter(kPageText).size(), 1);
    // The setup change is named once, by what it was; its write is listed with the requests cut.
    EXPECT_EQ(notDelivered.filter(QStringLiteral("Several rooms: on")).size(), 1)
        << notDelivered.join(u'\n').toStdString();
    EXPECT_TRUE(notDelivered.filter(QStringLiteral("Layout")).isEmpty()) << notDelivered.join(u'\n').toStdString();
    EXPECT_EQ(lines.lines()
                  .filter(QStringLiteral("Requests cut as the session closed"))
                  .filter(QStringLiteral("Layout"))
                  .size(),
              1)
        << lines.lines().join(u'\n').toStdString();
    // Their requests were given up: once the backend saw their connections go, an answer
    // reaches no one and changes nothing.
    ASSERT_TRUE(ct::waitUntil([&] { return backend->httpConnectionCount() == 0; }));
    backend->clearRouteRules();
    EXPECT_EQ(backend->releaseHeldRequests(), 0);
    EXPECT_FALSE(acknowledgedHere());
    EXPECT_FALSE(pageKept());
    EXPECT_FALSE(setupWritten());
}

// Quitting while the start-up still connects (the hub's negotiation held until the quit
// began): the boot's or the sign-in's session services are disposed within the bound.
TEST(QuitDuringStart, TheSessionBeingConnectedIsDisposedWithinTheBound) {
    for (const bool signIn : {false, true}) {
        SCOPED_TRACE(signIn ? "during a sign-in" : "during the boot");
        auto backend = backend::testing::startBackend();
        ct::CategoryLines lines{QByteArrayLiteral("SignalRPageService")};
        ct::StartupComputer c;
        c.setUp(backend->baseUrl());
        if (!signIn) {
            ASSERT_TRUE(c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(TestOffice::ownerA)));
        }
        backend->setRouteRule(QStringLiteral("/messagehub/negotiate"), RouteRule::holdRequest());
        c.open();
        if (signIn) {
            auto* login = c.waitForScreen<screens::LoginScreen>();
            ASSERT_NE(login, nullptr);
            login->emailField()->setText(QString::fromLatin1(TestOffice::ownerA));
            login->passwordField()->setText(QString::fromLatin1(TestOffice::password));
            QTest::mouseClick(login->connectButton(), Qt::LeftButton, {}, login->connectButton()->rect().center());
        }
        ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));

        QTimer::singleShot(0, backend.get(), [&backend] {
            backend->clearRouteRules();
            backend->releaseHeldRequests();
        });
        EXPECT_TRUE(c.quit());
        EXPECT_EQ(c.lastWork.running(), 0);
        EXPECT_TRUE(lines.lines().contains(QStringLiteral("Disconnected."))) << "the session services were disposed";
        EXPECT_TRUE(ct::settle());
        EXPECT_EQ(backend->hub().connectionCount(), 0);
        c.close();
    }
}

// The session's heartbeat, which the backend holds when the quit comes, is given up with
// the session and has ended (its caller resumed) when the run ends: nothing of it (frame,
// client, reply) is left for the process's exit.
TEST(QuitDuringStart, AHeartbeatHeldAtTheQuitIsGivenUpAndEndsWithTheRun) {
    auto backend = backend::testing::startBackend();
    ct::StartupComputer c;
    c.setUp(backend->baseUrl());
    ASSERT_TRUE(c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(TestOffice::ownerA)));
    backend->setRouteRule(QString::fromLatin1(services::HeartbeatService::kPath), RouteRule::holdRequest());
    c.open();
    ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));
    ASSERT_GT(platform::httpRequestsInFlight(), 0);

    EXPECT_TRUE(c.quit());
    // At once, as the loop stops with the run: no turn of it may come between.
    EXPECT_EQ(platform::httpRequestsInFlight(), 0);
    // Given up, not answered: the backend sees its connection go.
    ASSERT_TRUE(ct::waitUntil([&] { return backend->httpConnectionCount() == 0; }));
    backend->clearRouteRules();
    EXPECT_EQ(backend->releaseHeldRequests(), 0);
    c.close();
}

}  // namespace
