// The account-service features of a main screen share the session's HTTP client as
// the application's entry hands it over: each feature, used any number of times and
// in any order, still reaches the backend, and ending one question ends only that one.

#include "models/board/quick_reply_set.h"
#include "platform/net_time_client.h"
#include "screens/account/account_screen.h"
#include "screens/activity/activity_screen.h"
#include "screens/entry/startup_screens.h"
#include "screens/main/header/main_header.h"
#include "screens/main/header/settings_button.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/shell/main_assistant.h"
#include "screens/main/startup/main_cloud_probe.h"
#include "screens/session/startup_services.h"
#include "screens/setup/shell/reply_classifiers.h"
#include "services/activity/activity_upload.h"
#include "services/assistant/assist_service.h"
#include "services/assistant/reply_read_pass.h"
#include "services/auth/token_store.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"
#include "support/fake_toast_ops.h"
#include "support/main_screen_fixture.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/app_dialog.h"
#include "ui/navigator.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QTest>

namespace corvane::testing {

namespace {

using backend::testing::TestOffice;

const QString kSessionIntentPath = QStringLiteral("/v1/account/reply-intent");
const QString kSessionActivityPath = QStringLiteral("/v1/account/activity");
const QString kSessionSummaryPath = QStringLiteral("/v1/account/activity/summary");
// A board button the local backend reads as a pickup.
const QString kPickupLabel = QStringLiteral("Collect the tray");

struct SessionHttpClientTest : MainScreenFixture {
    std::shared_ptr<platform::NetTime> netTime = std::make_shared<platform::NetTime>();

    // The owner signed in as a sign-in leaves the device: the stored token and the profile.
    void signIn() {
        credentials.put(QString::fromLatin1(services::TokenStore::kJwtKey), token);
        services::AccountService profile(account, prefs, netTime, backend->baseUrl());
        ASSERT_TRUE(awaitTask(profile.fetch(QString::fromLatin1(TestOffice::accountA), token)));
    }

    // The main screen with the deps the application's entry makes for it; the
    // fixture keeps only its clock and a boot screen that is just a name.
    screens::MainScreen* openAsTheAppDoes(bool startedWithoutCloud = false) {
        signIn();
        screens::StartupServices startup;
        startup.session.prefs = &prefs;
        startup.session.credentials = &credentials;
        startup.session.account = &account;
        startup.session.lanRing = &lanRing;
        startup.session.netTime = netTime;
        startup.session.apiBase = backend->baseUrl();
        startup.session.accountBase = backend->baseUrl();
        startup.session.timers = timers;
        startup.routeBackGate = std::make_shared<screens::CloudRouteBackGate>();
        startup.makeAudioPlayer = [] { return std::make_unique<FakeAlertPlayer>(); };
        startup.makeToastOps = [record = toasts] { return std::make_unique<FakeToastOps>(record); };
        return open(startedWithoutCloud, [this, startup](screens::MainScreenDeps& d) {
            screens::MainScreenDeps app = screens::mainScreenDeps(startup, navigator, messenger);
            app.monotonicNow = d.monotonicNow;
            app.makeBootScreen = d.makeBootScreen;
            d = std::move(app);
        });
    }

    int intentQuestions() const { return int(backend->requestsTo(kSessionIntentPath).size()); }

    // One pickup question as the button dialog asks it.
    std::optional<bool> askPickup() {
        return awaitTask(screens::setup::classifyPickup(screens::replyIntentFactory(screen->deps()), kPickupLabel));
    }

    // Opens a screen from the header's settings chooser.
    void choose(const char* button, const char* screenName) {
        screen->header()->settingsButton()->click();
        ui::AppDialog* chooser = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] { return (chooser = screen->findChild<ui::AppDialog*>(QStringLiteral("configChooser"))) != nullptr; }));
        QTest::mouseClick(chooser->findChild<widgets::CorvButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return navigator->current()->objectName() == QString::fromLatin1(screenName); }));
    }

    void backToTheMainScreen() {
        while (navigator->current() != screen) navigator->pop();
        ASSERT_TRUE(waitUntil([&] { return navigator->current() == screen && !navigator->isAnimating(); }));
    }

    // Pages this computer's office made in the last hour, so the week has a summary to write.
    void seedActivity() {
        QList<models::Json> events;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const char* id : {"e1", "e2"}) {
            models::Json e = models::Json::object();
            e["id"] = id;
            e["t"] = now - 3'600'000;
            e["off"] = 60;
            e["where"] = "Room 1";
            e["typed"] = false;
            e["ack"] = now - 3'590'000;
            events.append(e);
        }
        const auto seeding = std::make_shared<platform::NetTimeClient>(netTime);
        ASSERT_TRUE(
            awaitTask(services::postActivity(seeding, backend->baseUrl(), QString::fromLatin1(TestOffice::accountA),
                                             QStringLiteral("hash-1"), events, token)));
    }
};

}  // namespace

TEST_F(SessionHttpClientTest, EveryAccountFeatureStillReachesTheBackendAfterTheOthers) {
    seedActivity();
    openAsTheAppDoes(true);
    // Two questions of the button dialog in a row: both are asked and both answers land.
    for (int question = 1; question <= 2; ++question) {
        SCOPED_TRACE(question);
        EXPECT_EQ(askPickup(), std::optional<bool>(true));
        EXPECT_EQ(intentQuestions(), question);
    }

    // The help box, one question with its own assistant as setup asks it.
    const screens::AssistantFactory assistant = screens::assistantFactory(screen->deps());
    ASSERT_TRUE(assistant);
    const std::unique_ptr<services::AssistService> helper = assistant();
    const services::AssistResult<services::HelpAnswer> help =
        awaitTask(helper->help(QStringLiteral("How do I add a channel?")));
    helper->dispose();
    ASSERT_TRUE(help.value) << help.error.value_or(QString()).toStdString();
    EXPECT_TRUE(help.value->answered);

    // The account screen reads the month's activity, then the activity screen the
    // figures and the week's summary.
    choose("config-Account", "accountScreen");
    ASSERT_TRUE(waitUntil([&] { return backend->requestsTo(kSessionActivityPath).size() == 1; }));
    ASSERT_TRUE(settle());
    auto* open = navigator->current()->findChild<widgets::CorvButton*>(QStringLiteral("account-activity-open"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->current()->objectName() == QStringLiteral("activityScreen"); }));
    auto* activity = qobject_cast<screens::ActivityScreen*>(navigator->current());
    ASSERT_NE(activity, nullptr);
    ASSERT_TRUE(waitUntil([&] { return activity->result() && !activity->summarising(); }));
    ASSERT_TRUE(activity->result()->data) << "the figures are read";
    EXPECT_TRUE(activity->result()->data->summary) << "the summary is written";
    EXPECT_EQ(backend->requestsTo(kSessionSummaryPath).size(), 1);
    backToTheMainScreen();

    // A question after all of them still lands.
    EXPECT_EQ(askPickup(), std::optional<bool>(true));
    EXPECT_EQ(intentQuestions(), 3);

    // The cloud probe of a session started without the cloud finds it and routes back.
    awaitTask(screen->cloudProbe()->probe());
    EXPECT_EQ(bootScreensMade, 1) << "the probe reached the backend";
}

TEST_F(SessionHttpClientTest, TheReplyReadPassLeavesTheClientToTheNextQuestion) {
    openAsTheAppDoes();
    const QString unread = QStringLiteral("Heading over");
    ASSERT_TRUE(awaitTask(pageService->settingsLayouts().saveQuickReplies(corvane::testing::testPass(),
                                                                          {QStringLiteral("On My Way"), unread})));
    services::ArrivalsDesk& incoming = screen->incoming()->desk();
    awaitTask(incoming.replies().loadQuickReplies());
    ASSERT_EQ(services::ReplyReadPass::candidates(incoming.replies().quickReplies()), QStringList{unread});
    // The pass runs by itself a little after the start.
    timers->advance(std::chrono::milliseconds(std::chrono::minutes(2)).count());
    ASSERT_TRUE(
        waitUntil([&] { return services::ReplyReadPass::candidates(incoming.replies().quickReplies()).isEmpty(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(intentQuestions(), 1);

    EXPECT_EQ(askPickup(), std::optional<bool>(true));
    EXPECT_EQ(intentQuestions(), 2);
}

TEST_F(SessionHttpClientTest, AQuestionDisposedMidFlightEndsOnlyItself) {
    openAsTheAppDoes();
    const screens::ReplyIntentFactory classify = screens::replyIntentFactory(screen->deps());
    ASSERT_TRUE(classify);
    backend->setRouteRule(kSessionIntentPath, backend::RouteRule::parkAnswer());
    const std::unique_ptr<services::ReplyIntentService> dropped = classify();
    const std::unique_ptr<services::ReplyIntentService> kept = classify();
    QCoro::Task<services::ReplyReading> droppedReading = dropped->read(kPickupLabel, services::ReplyIntentKind::pickup);
    QCoro::Task<services::ReplyReading> keptReading = kept->read(kPickupLabel, services::ReplyIntentKind::pickup);
    ASSERT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 2; }));

    dropped->dispose();
    const services::ReplyReading ended = awaitTask(std::move(droppedReading));
    EXPECT_FALSE(ended.ok) << "the disposed question ends without an answer";
    backend->clearRouteRules();
    backend->releaseParkedAnswers();
    const services::ReplyReading answered = awaitTask(std::move(keptReading));
    EXPECT_TRUE(answered.ok) << "the other question is answered";
    EXPECT_EQ(answered.going, std::optional<bool>(true));

    // The disposed service asks nothing more; the session's others still do.
    const services::ReplyReading refused = awaitTask(dropped->read(kPickupLabel, services::ReplyIntentKind::pickup));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(intentQuestions(), 2);
    EXPECT_EQ(askPickup(), std::optional<bool>(true));
    EXPECT_EQ(intentQuestions(), 3);
}

}  // namespace corvane::testing
