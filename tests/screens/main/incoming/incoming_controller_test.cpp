// The arrivals desk alone, shown by the incoming overlay and the stage over a
// navigator, over a page service of the local backend's test office (not connected:
// pages are handed to it), fake sound, toast and window ports, and a timer source the
// tests move by hand.

#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_acks.h"
#include "services/incoming/incoming_alerts.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/incoming/incoming_read_pass.h"

#include "backend/backend_test_support.h"
#include "models/board/quick_reply_layout.h"
#include "models/core/sound_ids.h"
#include "models/signals/channel_item.h"
#include "models/signals/signal_display_text.h"
#include "platform/net_time_client.h"
#include "platform/preferences/memory_preference_store.h"
#include "platform/unawaited_task.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_overlay.h"
#include "screens/main/incoming/incoming_stage.h"
#include "services/activity/category_lines.h"
#include "services/alerts/ack_poster.h"
#include "services/alerts/audio_primer.h"
#include "services/assistant/reply_intent_service.h"
#include "services/delivery/signal_fixtures.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_store.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"
#include "services/window/window_service.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"
#include "support/fake_toast_ops.h"
#include "support/fake_window_ops.h"
#include "support/manual_timer_source.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/overlay_hold.h"
#include "ui/snack_bar_messenger.h"
#include "ui/snack_bar_view.h"
#include "ui/themed_button.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/compact_incoming_banner.h"
#include "widgets/alerts/countdown_bar.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/alerts/fitted_text.h"
#include "widgets/alerts/quick_reply_grid.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <ostream>

namespace corvane::screens {
namespace {

using backend::testing::TestOffice;
using models::NotifySignalBroadcasted;
using services::IncomingAlerts;
using namespace std::chrono_literals;

// The time in milliseconds at which the hand-moved clock begins. The tests depend on how far they
// advance from it, not on the value itself.
constexpr qint64 kStart = 1'800'000'000'000;
const QString kMaster = QString::fromLatin1(TestOffice::masterA);
const QString kOther = QString::fromLatin1(TestOffice::userChannelA);
const QString kEmergency = QString::fromLatin1(TestOffice::emergencyA);
// The session and the stored preference both get this device id. A page whose origin is this id
// counts as the device's own; pageOn() uses another origin unless told otherwise.
const QString kMe = QStringLiteral("dev-1");

bool waitFor(const std::function<bool()>& done) { return testing::waitUntil(done); }

// Builds a page from the shared fixture and changes the origin device and, if asked, the text. A
// null message, which is the default, keeps the fixture's text; one that is empty but not null
// replaces it, which is how the tests get a page without words.
NotifySignalBroadcasted pageOn(const QString& id, QStringList channels, const QString& message = {},
                               const QString& fromDevice = QStringLiteral("dev-other")) {
    models::SignalFields f = testing::page(id, std::move(channels)).fields();
    f.originDeviceId = fromDevice;
    if (!message.isNull()) {
        f.message = message;
        // The composed text is cleared along with the replacement, or the display text could still
        // come from the fixture's composed value.
        f.composedMessage.clear();
    }
    return NotifySignalBroadcasted(f, id);
}

// A user channel with the two settings the desk's choices depend on: how many minutes its pages
// stay, and the number of its sound. For example channel(kOther, 3, 12) gives a countdown of three
// minutes and the classic pack's sound 12.
models::ChannelItem channel(const QString& id, int expiryMinutes, int sound) {
    models::ChannelItemData d;
    d.channelId = id;
    d.name = id;
    d.type = models::ChannelItem::kUserType;
    d.signalExpirationInMinutes = expiryMinutes;
    d.signalSoundReceived = sound;
    return models::ChannelItem(d);
}

// Set-up comes in two steps. SetUp() builds the surroundings, and make() builds and starts the
// desk, so a test can first store preferences, place the window, choose the panel or set the role.
// What make() reads has to be set before it is called; the classifier factory is looked up later
// and may follow.
class IncomingControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = backend::testing::startBackend();
        ASSERT_TRUE(backend);
        // The bodies are needed by the acknowledgement test, which parses two posted commands and
        // compares their fields.
        backend->setRecordBodies(true);
        const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
        services::PageServiceEnvironment env;
        env.apiBase = QUrl(backend->baseUrl());
        service = std::make_unique<services::SignalRPageService>(std::make_unique<services::DeliveryCoordinator>(),
                                                                 std::make_unique<services::Session>(), prefs, env);
        // Waits that go through this hook end at once, so the service's pauses cost the tests no
        // real time.
        service->waits().delay = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        services::Session& session = service->session();
        session.applyAccountChannelIds(TestOffice::accountChannelA, TestOffice::emergencyA, TestOffice::masterA);
        session.accountId = QString::fromLatin1(TestOffice::accountA);
        // Master, ordinary and emergency channel are all selected, so pages on any of the three
        // concern this device.
        session.setSelectedChannels({kMaster, kOther, kEmergency});
        service->adoptPreparedSession(token, kMe, QStringLiteral("Front PC"));
        (void)prefs.writeText(QStringLiteral("device_id_v1"), kMe);
        store = std::make_unique<services::SignalStore>(&service->coordinator(),
                                                        [] { return QString::fromLatin1(TestOffice::emergencyA); });
        services::WindowTimings timings;
        timings.dropBack = 1ms;
        window = std::make_unique<services::WindowService>(windowOps, prefs, timings);
        root.resize(1280, 800);
        auto* column = new QVBoxLayout(&root);
        column->setContentsMargins(0, 0, 0, 0);
        // The raw widget pointers are owned by their Qt parents under root. The navigator sits in
        // root's layout and the screen is its bottom page, the one the stage returns to when an
        // emergency closes what lies above.
        navigator = new ui::Navigator(&root);
        column->addWidget(navigator);
        screen = new QWidget;
        navigator->setRoot(screen);
        ui::SnackBarTimings quick;
        quick.enter = 1ms;
        quick.exit = 1ms;
        messenger = new ui::SnackBarMessenger(&root, quick);
        // Each bar's text is kept as it is shown. Bars come and go within milliseconds here, so a
        // test looks for a text in this list and need not catch the bar while it is up.
        QObject::connect(messenger, &ui::SnackBarMessenger::shown,
                         [this](quint64) { bars << messenger->currentText(); });
    }

    // The order matters. The desk is disposed first so that it starts nothing new, then the
    // overlay and stage go because they hold references to it, and only then is the desk itself
    // destroyed. The store and the service, which the desk points to, are shut down last.
    void TearDown() override {
        if (controller) controller->dispose();
        delete overlay;
        overlay = nullptr;
        delete stage;
        stage = nullptr;
        controller.reset();
        store->dispose();
        // The shutdown is a coroutine. It is awaited so that it ends while the backend and
        // preferences it was given still exist.
        corvane::testing::awaitTask(service->dispose());
    }

    // Builds the desk from the fixture's parts, puts the stage and overlay over it, and waits
    // until its start has finished. When it returns, pages can be handed in and the window is
    // shown.
    void make() {
        services::ArrivalsDeskDeps deps;
        deps.pageService = service.get();
        deps.signalStore = store.get();
        deps.prefs = &prefs;
        deps.player = &player;
        deps.primer = primerUnderTest;
        deps.toastOps = std::make_unique<testing::FakeToastOps>(toasts);
        deps.window = window.get();
        deps.timers = timers;
        // The clock and the timers come from one source, so a single advance() moves the time the
        // desk reads together with the timers it has set. The shared pointer is captured by value,
        // which keeps the source alive as long as the function.
        deps.nowMs = [t = timers] { return t->nowMs(); };
        // A fixed jitter makes the read pass start at a known moment, 40'000 ms after the desk's
        // start, which the read pass tests rely on to the millisecond.
        deps.readPassJitter = [] { return 10; };
        // The count goes up at every request for a classifier, even when none is made, so zero
        // means the read pass never asked. The factory is read at the time of the call, so
        // classifyOnTheBackend() works after make() as well.
        deps.replyIntents = [this]() -> std::unique_ptr<services::ReplyIntentService> {
            ++classifiersMade;
            return replyIntentsFactory ? replyIntentsFactory() : nullptr;
        };
        controller = std::make_unique<services::ArrivalsDesk>(std::move(deps));
        // The panel and the role are told to the desk before start(), so the start already runs
        // under them.
        controller->setDesktopView(panel, true);
        controller->setMayEditQuickReplies(mayEditReplies);
        // The stage and the overlay are children of the screen, yet TearDown() deletes them by
        // hand, since the screen outlives the desk they refer to.
        stage = new IncomingStage(
            *controller, IncomingStageParts{.navigator = navigator, .screen = screen, .messenger = messenger}, screen);
        overlay = new IncomingOverlay(*controller, screen);
        if (beforeStart) beforeStart(*controller);
        corvane::testing::awaitTask(controller->start());
        root.show();
    }

    // A page the backend knows, so that its acknowledgement is taken.
    NotifySignalBroadcasted postedPage(const QString& text) {
        // Sends a real page so that the backend has a record under the id, then returns an arrival
        // with that id. The arrival carries another device as its origin, so the desk treats it as
        // someone else's page although this session sent it.
        services::PageRequest request;
        request.message = text;
        request.channelIdOverride = kMaster;
        const services::PageSendResult sent = corvane::testing::awaitTask(service->sendPage(request));
        // An ASSERT cannot stand here: it returns without a value, and this method has one to
        // return.
        EXPECT_TRUE(sent.posted);
        return pageOn(sent.signalId, {kMaster}, text);
    }

    // The read pass's classifier asks the local backend.
    void classifyOnTheBackend() {
        // Swaps the null classifier for one that calls the local backend with the owner's token.
        // It only stores a factory; the classifier is made when the read pass asks for it.
        const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
        replyIntentsFactory = [this, token]() {
            services::SessionLookup session = [token]() -> QCoro::Task<services::StoredSession> {
                co_return services::StoredSession{QString::fromLatin1(TestOffice::accountA), token};
            };
            return std::make_unique<services::ReplyIntentService>(
                std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>()), session,
                backend->baseUrl());
        };
    }

    // Runs between the controller's construction and its start.
    std::function<void(services::ArrivalsDesk&)> beforeStart;

    // Empty when nothing is incoming, so a test can compare ids without first checking the
    // optional.
    QString incomingId() const { return controller->incoming() ? controller->incoming()->signalId() : QString(); }
    void settle() { testing::settle(); }

    std::unique_ptr<backend::LocalBackend> backend;
    platform::MemoryPreferenceStore prefs;
    std::unique_ptr<services::SignalRPageService> service;
    std::unique_ptr<services::SignalStore> store;
    testing::FakeAlertPlayer player;
    // The desk takes ownership of the fake toast port, so what the port records is shared with the
    // fixture and stays readable from the tests.
    std::shared_ptr<testing::FakeToastOps::Record> toasts = std::make_shared<testing::FakeToastOps::Record>();
    testing::FakeWindowOps windowOps;
    std::unique_ptr<services::WindowService> window;
    std::shared_ptr<testing::ManualTimerSource> timers = std::make_shared<testing::ManualTimerSource>(kStart);
    QWidget root;
    ui::Navigator* navigator = nullptr;
    QWidget* screen = nullptr;
    ui::SnackBarMessenger* messenger = nullptr;
    QStringList bars;
    // Null until make() has run, which TearDown() allows for. The overlay and stage below refer to
    // this object and have to go before it.
    std::unique_ptr<services::ArrivalsDesk> controller;
    IncomingStage* stage = nullptr;
    IncomingOverlay* overlay = nullptr;
    // The signed-in role may edit quick replies (the read pass needs it).
    bool mayEditReplies = false;
    bool panel = false;
    int classifiersMade = 0;
    std::function<std::unique_ptr<services::ReplyIntentService>()> replyIntentsFactory;
    // Points to a primer that lives in the test's own body. That primer is gone before TearDown()
    // runs, so a test that sets this disposes the desk and clears the pointer before it ends.
    services::AudioPrimer* primerUnderTest = nullptr;
};

// With repeat on, a page sounds once on arrival and four more times, six seconds apart. The first
// half lets the repeat run out by itself; the second ends it with an acknowledgement.
TEST_F(IncomingControllerTest, RepeatSoundsFiveTimesAndAcknowledgingEndsIt) {
    EXPECT_TRUE(corvane::testing::awaitTask(services::AlertStore(prefs).setAlertRepeat(true)));
    make();
    controller->onIncomingPage(pageOn(QStringLiteral("s1"), {kMaster}));
    ASSERT_TRUE(waitFor([&] { return player.played.size() == 1; }));
    EXPECT_EQ(controller->alerts().alertRepeatsLeft(), 4);
    for (int second = 1; second <= 36; ++second) timers->advance(1000);
    // 0, 6, 12, 18 and 24 s; the tick at 30 s ends the repeat.
    EXPECT_EQ(player.played.size(), 5);
    EXPECT_EQ(controller->alerts().alertRepeatsLeft(), 0);

    // Emptied so that the second page's sounds are counted from zero.
    player.played.clear();
    controller->onIncomingPage(pageOn(QStringLiteral("s2"), {kMaster}));
    ASSERT_TRUE(waitFor([&] { return player.played.size() == 1; }));
    // Ten seconds cover the repeat at 6 s, which makes two sounds. The acknowledgement then comes
    // before the one due at 12 s, and the 30 s after it would show any repeat still running.
    timers->advance(10'000);
    corvane::testing::awaitTask(controller->acks().ackPost(*controller->incoming()));
    timers->advance(30'000);
    EXPECT_EQ(player.played.size(), 2);
}

// Mute, repeat and a volume of 0.3 are all stored beforehand, and the emergency overrides the
// three: it sounds, loops in place of repeating, and plays at 1.0.
TEST_F(IncomingControllerTest, EmergencyLoopsAtFullVolumeEvenMutedAndNeverTimesOut) {
    services::AlertStore alerts(prefs);
    EXPECT_TRUE(corvane::testing::awaitTask(alerts.setAlertSoundMuted(true)));
    EXPECT_TRUE(corvane::testing::awaitTask(alerts.setAlertRepeat(true)));
    EXPECT_TRUE(corvane::testing::awaitTask(alerts.setAlertVolume(0.3)));
    make();
    // A screen above the main one: the takeover closes it.
    auto* setup = new QWidget;
    navigator->push(setup);
    ASSERT_TRUE(waitFor([&] { return navigator->current() == setup && !navigator->isAnimating(); }));
    controller->onIncomingPage(pageOn(QStringLiteral("e1"), {kEmergency}, QString(QLatin1String(""))));
    ASSERT_TRUE(waitFor([&] { return player.played.size() == 1; }));
    EXPECT_EQ(player.played.first(), IncomingAlerts::kEmergencySound);
    EXPECT_TRUE(player.looping);
    EXPECT_DOUBLE_EQ(player.volume, 1.0);
    // The sound already loops, so no repeats are counted down although the setting is on.
    EXPECT_EQ(controller->alerts().alertRepeatsLeft(), 0);
    EXPECT_TRUE(controller->takeoverShowing());
    ASSERT_TRUE(waitFor([&] { return navigator->current() == screen; }));
    EXPECT_FALSE(navigator->canPop());
    // An empty page shows "EMERGENCY" as its text too.
    EXPECT_EQ(overlay->takeover()->body()->text(), u"EMERGENCY");
    // Ten minutes is ten times the default countdown of an ordinary page; the emergency is still
    // there afterwards.
    timers->advance(10 * 60'000);
    EXPECT_EQ(incomingId(), u"e1");

    // The button is disabled while its acknowledgement is out.
    backend->setRouteRule(QStringLiteral("/command#AcknowledgeSignal"), backend::RouteRule::delayBy(200));
    // Started without waiting. The answer is delayed by 200 ms, so the checks below see the state
    // while the command is out: the page has left the screen and its id is blocked against a
    // second acknowledgement.
    corvane::platform::startUnawaited(controller->acknowledge(), QStringLiteral("test: acknowledge"));
    EXPECT_FALSE(controller->incoming());
    EXPECT_TRUE(controller->acks().isBlocked(QStringLiteral("e1")));
    EXPECT_TRUE(navigator->canPop() || navigator->depth() == 1);
}

// The alarm is decoded and kept when the screen starts, before any emergency, and nothing plays.
TEST_F(IncomingControllerTest, TheAlarmIsMadeReadyWhenTheScreenStarts) {
    make();
    EXPECT_EQ(player.kept, QStringList{IncomingAlerts::kEmergencySound});
    EXPECT_TRUE(player.played.isEmpty());
}

// Walks through three failures with one primer: an emergency whose file is gone falls back to a
// tone, an ordinary alert falls back to sound 1 of its pack, and a device that plays nothing has
// no fallback and locks the primer.
TEST_F(IncomingControllerTest, AMissingSoundFileStillSoundsAndTheLogNamesIt) {
    // As on a computer whose sound files are gone (the default alert sound is still there).
    testing::CategoryLines lines("corvane.incoming");
    services::AudioPrimer primer(player);
    primerUnderTest = &primer;
    player.missing << IncomingAlerts::kEmergencySound << models::alertAssetFor(models::SoundPack::classic, 12);
    make();
    // Gives kOther the classic sound 12, one of the two files taken away above, so that the
    // ordinary page below asks for it.
    service->channels().rebuildChannelMaps({channel(kOther, 3, 12)});

    controller->onIncomingPage(pageOn(QStringLiteral("m1"), {kEmergency}, QStringLiteral("Fire")));
    // The failed attempt is recorded as well as the fallback, hence two entries for one emergency.
    // The fallback keeps the alarm's loop and full volume.
    ASSERT_TRUE(waitFor([&] { return player.played.size() == 2; }));
    EXPECT_EQ(player.played, (QStringList{IncomingAlerts::kEmergencySound, testing::FakeAlertPlayer::kTone}));
    EXPECT_TRUE(player.looping);
    EXPECT_DOUBLE_EQ(player.volume, 1.0);
    EXPECT_TRUE(lines.lines().contains(
        QStringLiteral("Corvane: alert sound failed (AudioError): sound file not found: sounds/emergencysounds1.mp3")))
        << lines.lines().join(u'\n').toStdString();
    // The alarm sounds, so the header does not say that audio is blocked.
    EXPECT_EQ(primer.state(), services::AudioPrimerState::unlocked);

    // The emergency answered, an ordinary alert whose file is missing plays its family's
    // default sound, once.
    controller->takeDown(*controller->incoming());
    controller->onIncomingPage(pageOn(QStringLiteral("m2"), {kOther}));
    ASSERT_TRUE(waitFor([&] { return player.played.size() == 4; }));
    // The first two entries belong to the emergency, so mid(2) leaves this page's own: the file
    // that is gone, then the default.
    EXPECT_EQ(player.played.mid(2), (QStringList{models::alertAssetFor(models::SoundPack::classic, 12),
                                                 models::alertAssetFor(models::SoundPack::classic, 1)}));
    EXPECT_FALSE(player.looping);

    // No device at all: nothing to fall back to, and the header says so.
    player.missing.clear();
    player.mode = testing::FakeAlertPlayer::Mode::fails;
    controller->onIncomingPage(pageOn(QStringLiteral("m3"), {kEmergency}, QStringLiteral("Fire")));
    ASSERT_TRUE(waitFor([&] { return primer.state() == services::AudioPrimerState::locked; }));
    // Four sounds before and one attempt now. A fifth entry and no sixth shows that no fallback
    // was tried on a device that fails.
    EXPECT_EQ(player.played.size(), 5);
    // The desk still holds a pointer to the local primer, so it is disposed here, before the
    // primer goes out of scope.
    controller->dispose();
    primerUnderTest = nullptr;
}

// An ordinary page waits behind an unanswered emergency with the time it had: shown
// once the emergency ends, its countdown counts from its arrival; past its time it is
// not shown at all.
TEST_F(IncomingControllerTest, AnOrdinaryPageWaitsBehindAnEmergencyWithTheTimeItHad) {
    struct Row {
        const char* name;
        qint64 waitedMs;
        bool shown;
    };
    // The page's time is one minute. After 20 s of waiting it still has 40 s left; after 61 s it
    // has none, so the end of the emergency must drop it.
    const Row rows[] = {{"twenty seconds", 20'000, true}, {"past its minute", 61'000, false}};
    make();
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One desk serves both rows, so the ids are numbered; a repeated id could be taken for a
        // page already dealt with.
        const QString sos = QStringLiteral("sos-wait-%1").arg(++n);
        const QString page = QStringLiteral("page-wait-%1").arg(n);
        controller->onIncomingPage(pageOn(sos, {kEmergency}, QStringLiteral("Fire")));
        controller->onIncomingPage(pageOn(page, {kOther}));
        EXPECT_EQ(incomingId(), sos);
        ASSERT_TRUE(controller->waitingPage());
        EXPECT_EQ(controller->waitingPage()->signalId(), page);
        timers->advance(row.waitedMs);
        EXPECT_EQ(incomingId(), sos) << "the emergency never times out";
        // Ending the emergency settles the waiting page in the same call: it is either shown or
        // dropped, and nothing is left waiting in both rows.
        controller->takeDown(*controller->incoming());
        EXPECT_FALSE(controller->waitingPage());
        if (!row.shown) {
            EXPECT_FALSE(controller->incoming());
            continue;
        }
        EXPECT_EQ(incomingId(), page);
        EXPECT_EQ(controller->dismissAfter(), std::chrono::minutes(1));
        // The length stays the full minute and the progress carries the wait: 20 s of 60 s is
        // about 0.33. A countdown begun afresh would stand at 0.
        EXPECT_NEAR(controller->dismissProgress(), 20.0 / 60.0, 0.01);
        // 20 s waited and 40 s shown make up the 60 s counted from the arrival.
        timers->advance(40'000);
        EXPECT_FALSE(controller->incoming()) << "taken down at the end of its own minute";
    }
}

// An emergency channel is recognised either from the session or from the ids stored on this
// device. kOther is stored before make() and is not the session's emergency channel, so it counts
// through the store alone; kMaster is in neither.
TEST_F(IncomingControllerTest, KnownEmergencyChannelsCountAfterTheSessionMovesOn) {
    services::KnownEmergencyIdsStore(prefs).add(kOther);
    make();
    EXPECT_TRUE(controller->knownEmergencyIds().contains(kOther));
    EXPECT_TRUE(controller->isEmergency(pageOn(QStringLiteral("x"), {kOther})));
    EXPECT_TRUE(controller->isEmergency(pageOn(QStringLiteral("y"), {kEmergency})));
    EXPECT_FALSE(controller->isEmergency(pageOn(QStringLiteral("z"), {kMaster})));
}

// Bring to front is on and the window is minimised, which would normally raise it. Muting the
// channel stops the raise along with the sound, while the toast, the banner and the countdown go
// on.
TEST_F(IncomingControllerTest, MutedChannelStaysSilentAndStillShows) {
    services::DeviceStore device(prefs);
    EXPECT_TRUE(corvane::testing::awaitTask(device.setChannelMuted(kMaster, true)));
    EXPECT_TRUE(corvane::testing::awaitTask(device.setBringToFrontOnSignal(true)));
    windowOps.minimized = true;
    make();
    controller->onIncomingPage(pageOn(QStringLiteral("m1"), {kMaster}));
    // The toast is the one visible effect that can be waited for. Once it is there and the rest
    // has settled, the lack of a sound or a raise means something.
    ASSERT_TRUE(waitFor([&] { return toasts->shown.size() == 1; }));
    settle();
    EXPECT_TRUE(player.played.isEmpty());
    EXPECT_TRUE(windowOps.raises.isEmpty());
    EXPECT_EQ(incomingId(), u"m1");
    timers->advance(1000);
    EXPECT_GT(controller->dismissProgress(), 0.0);
}

// The first page carries this device's id as its origin: it sounds, but neither raises the window
// nor becomes the target of a typed answer. The second comes from another device and does both.
TEST_F(IncomingControllerTest, OwnPageSoundsButNeverRaisesNorAwaitsATypedAnswer) {
    EXPECT_TRUE(corvane::testing::awaitTask(services::DeviceStore(prefs).setBringToFrontOnSignal(true)));
    make();
    controller->onIncomingPage(pageOn(QStringLiteral("own"), {kMaster}, {}, kMe));
    ASSERT_TRUE(waitFor([&] { return player.played.size() == 1; }));
    settle();
    EXPECT_TRUE(windowOps.raises.isEmpty());
    EXPECT_FALSE(controller->replies().typedAnswerTarget());

    // Someone else's page raises and may be answered by typing for 120 s, 120 s included.
    controller->onIncomingPage(pageOn(QStringLiteral("theirs"), {kMaster}));
    ASSERT_TRUE(waitFor([&] { return !windowOps.raises.isEmpty(); }));
    // A page may bring the window up but must not go through showAndFocus, the call a tap on the
    // toast makes.
    EXPECT_FALSE(windowOps.calls.contains(u"showAndFocus"));
    timers->advance(120'000);
    ASSERT_TRUE(controller->replies().typedAnswerTarget());
    EXPECT_EQ(controller->replies().typedAnswerTarget()->signalId(), u"theirs");
    timers->advance(1000);
    EXPECT_FALSE(controller->replies().typedAnswerTarget());
}

// One state of the window when a page arrives, and whether a toast is expected for it.
struct ToastCase {
    bool minimized;
    bool focused;
    bool panel;
    bool toast;
};

class IncomingToastTest : public IncomingControllerTest, public ::testing::WithParamInterface<ToastCase> {};

// The query for focus shows that the desk has come to its toast decision. Settling after it gives
// a toast time to appear, so a count of zero can be relied on.
TEST_P(IncomingToastTest, ToastFollowsTheWindow) {
    const ToastCase c = GetParam();
    windowOps.minimized = c.minimized;
    windowOps.focused = c.focused;
    panel = c.panel;
    make();
    controller->onIncomingPage(pageOn(QStringLiteral("t1"), {kMaster}, QStringLiteral("Anna Room 3")));
    ASSERT_TRUE(waitFor([&] { return player.played.size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return windowOps.calls.contains(u"isFocused"); }));
    testing::settle();
    EXPECT_EQ(toasts->shown.size(), c.toast ? 1 : 0);
}

// A window in front needs no toast and an unfocused one does, unless the panel is showing. Being
// minimised outweighs both: the last row is focused and in the panel, and still gets a toast.
INSTANTIATE_TEST_SUITE_P(Windows, IncomingToastTest,
                         ::testing::Values(ToastCase{false, true, false, false}, ToastCase{false, false, false, true},
                                           ToastCase{false, false, true, false}, ToastCase{true, true, true, true}));

TEST_F(IncomingControllerTest, RaisingAMinimisedWindowClearsTheToasts) {
    EXPECT_TRUE(corvane::testing::awaitTask(services::DeviceStore(prefs).setBringToFrontOnSignal(true)));
    windowOps.minimized = true;
    // The fake window does not change its state by itself, so a raise is made to restore it here,
    // as it would on a real desktop. The desk can then find the window up and clear the toasts.
    windowOps.onCall = [this](const QString& call) {
        if (call.startsWith(u"raise")) windowOps.minimized = false;
    };
    make();
    // Taken after the start, so a cancel made during it cannot satisfy the wait below.
    const int cancelsAtStart = toasts->cancels;
    controller->onIncomingPage(pageOn(QStringLiteral("r1"), {kMaster}));
    ASSERT_TRUE(waitFor([&] { return toasts->cancels > cancelsAtStart; }));
    EXPECT_EQ(toasts->shown.size(), 1);
    EXPECT_FALSE(windowOps.raises.isEmpty());
}

// A page on several channels stays as long as the longest of them: one minute and three minutes
// give three. A channel the maps do not know gives 60 s.
TEST_F(IncomingControllerTest, CountdownLastsTheLongestSelectedExpiry) {
    make();
    service->channels().rebuildChannelMaps({channel(kMaster, 1, 1), channel(kOther, 3, 12)});
    controller->onIncomingPage(pageOn(QStringLiteral("c1"), {kMaster, kOther}));
    EXPECT_EQ(controller->dismissAfter(), 3min);
    ASSERT_TRUE(waitFor([&] { return player.played.size() == 1; }));
    // No button sound: the channel's tone.
    controller->onIncomingPage(pageOn(QStringLiteral("c0"), {kOther}));
    ASSERT_TRUE(waitFor([&] { return player.played.size() == 2; }));
    EXPECT_EQ(player.played.last(), models::alertAssetFor(models::SoundPack::classic, 12));

    controller->onIncomingPage(pageOn(QStringLiteral("c2"), {QStringLiteral("unknown")}));
    EXPECT_EQ(controller->dismissAfter(), 60s);
    timers->advance(30'000);
    EXPECT_NEAR(controller->dismissProgress(), 0.5, 0.01);
    // The widget is checked beside the desk, since the bar has to follow the same progress: 30 s
    // of 60 s is one half.
    EXPECT_NEAR(overlay->classicBanner()->countdownBar()->progress(), 0.5, 0.01);
    // A second page starts the countdown again from zero.
    controller->onIncomingPage(pageOn(QStringLiteral("c3"), {QStringLiteral("unknown")}));
    EXPECT_DOUBLE_EQ(controller->dismissProgress(), 0.0);
    // The new page has its own full minute, although 30 s had passed for the one before. At 59.8 s
    // it is still up; 0.4 s later, at 60.2 s, it is gone.
    timers->advance(59'800);
    EXPECT_EQ(incomingId(), u"c3");
    timers->advance(400);
    EXPECT_FALSE(controller->incoming());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_DOUBLE_EQ(controller->dismissProgress(), 0.0);
}

// An acknowledgement takes the banner down only if it names the page shown. One for another page
// is still announced in a bar, with the name of the device that sent it.
TEST_F(IncomingControllerTest, AcknowledgementOfAnotherPageLeavesTheBanner) {
    make();
    controller->onIncomingPage(pageOn(QStringLiteral("a1"), {kMaster}));
    corvane::testing::awaitTask(
        controller->onIncomingAck(testing::ack(QStringLiteral("other"), QStringLiteral("Back PC"))));
    EXPECT_EQ(incomingId(), u"a1");
    ASSERT_TRUE(waitFor([&] { return bars.contains(u"\u2713 Acknowledged by Back PC"); }));
    corvane::testing::awaitTask(
        controller->onIncomingAck(testing::ack(QStringLiteral("a1"), QStringLiteral("Back PC"))));
    EXPECT_FALSE(controller->incoming());
    EXPECT_GT(player.stops, 0);
}

// The desk hears the coordinator itself, with nothing between: a page delivered there
// shows; an emergency holds the screen, which the stage carries to the navigator; its
// acknowledgement from another computer, delivered there too, takes it down and lets go.
TEST_F(IncomingControllerTest, TheDeskHearsTheCoordinatorAndTheScreenOnlyShowsItsDecisions) {
    make();
    // Handed to the coordinator and not to onIncomingPage(), so this also tests that the desk
    // subscribed during its set-up.
    service->coordinator().deliverSignal(pageOn(QStringLiteral("c1"), {kMaster}));
    ASSERT_TRUE(waitFor([&] { return incomingId() == u"c1"; }));
    EXPECT_TRUE(overlay->bannerView()->isVisible());
    service->coordinator().deliverSignal(pageOn(QStringLiteral("c2"), {kEmergency}, QStringLiteral("Fire")));
    ASSERT_TRUE(waitFor([&] { return controller->takeoverShowing(); }));
    // The emergency has taken the place of c1, whose countdown was still running.
    EXPECT_EQ(incomingId(), u"c2");
    EXPECT_TRUE(navigator->overlayHold()->holds(screen)) << "the takeover holds the window";
    service->coordinator().deliverAck(testing::ack(QStringLiteral("c2"), QStringLiteral("Back PC")));
    ASSERT_TRUE(waitFor([&] { return !controller->takeoverShowing(); }));
    EXPECT_FALSE(navigator->overlayHold()->held()) << "answered, the hold goes";
    ASSERT_TRUE(waitFor([&] { return bars.contains(u"\u2713 Acknowledged by Back PC"); }));
}

// Follows one page through a failed acknowledgement, the retry from the bar and the echo that
// closes it. The page is really sent beforehand, because the backend accepts an acknowledgement
// only for a page it knows.
TEST_F(IncomingControllerTest, OneAcknowledgementPerPageAndRetryPostsTheSameCommand) {
    make();
    const NotifySignalBroadcasted page = postedPage(QStringLiteral("Room 4"));
    controller->onIncomingPage(page);
    QList<models::CompactAckDelivery> states;
    QObject::connect(controller.get(), &services::ArrivalsDesk::ackStateChanged, [&](const QString& id) {
        if (auto s = controller->acks().stateOf(id)) states << *s;
    });
    // The rule applies to one request, so the first post fails and the retry goes through without
    // the rule being cleared.
    backend->setRouteRule(QStringLiteral("/command#AcknowledgeSignal"), backend::RouteRule::forceStatus(500, 1));
    auto first = controller->acks().acknowledgeSignal(page);
    // A second press while the first is out is ignored.
    EXPECT_TRUE(controller->acks().ackBlocked(page));
    auto second = controller->acks().ackPost(page);
    // The second attempt answers false and posts nothing; the count of two bodies further down,
    // the failed post and the retry, confirms it.
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(second)));
    corvane::testing::awaitTask(std::move(first));
    // The banner goes even though the post failed. From here on the failure bar is what lets the
    // user try again.
    EXPECT_FALSE(controller->incoming());
    // A failed post is never shown as acknowledged: the failure bar offers RETRY.
    ASSERT_TRUE(waitFor([&] { return bars.contains(u"Acknowledge failed. Not recorded on the server"); }));
    EXPECT_FALSE(controller->acks().ackBlocked(page));
    ASSERT_TRUE(messenger->currentView());
    messenger->currentView()->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return bars.contains(u"Acknowledged"); }));
    ASSERT_TRUE(waitFor([&] { return states.size() >= 4; }));
    // The retry goes through the same states as the first attempt. Success ends in awaitingEcho
    // and not in a final state, since the attempt is closed by the acknowledgement coming back.
    EXPECT_EQ(states, (QList<models::CompactAckDelivery>{
                          models::CompactAckDelivery::sending, models::CompactAckDelivery::failed,
                          models::CompactAckDelivery::sending, models::CompactAckDelivery::awaitingEcho}));
    // Both posts carried the same page, channel and expected version.
    QList<models::Json> bodies;
    // Other commands share this path, so the requests are filtered by message name.
    for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
        if (r.messageName() == u"AcknowledgeSignal")
            bodies << models::parseJson(QString::fromUtf8(r.body)).value_or(models::Json());
    ASSERT_EQ(bodies.size(), 2);
    for (const char* key : {"SignalId", "ChannelId", "ExpectedVersion"}) EXPECT_EQ(bodies[0][key], bodies[1][key]);
    // The echo ends the attempt.
    corvane::testing::awaitTask(controller->onIncomingAck(testing::ack(page.signalId(), QStringLiteral("Front PC"))));
    EXPECT_FALSE(controller->acks().stateOf(page.signalId()));
}

// A quick reply both acknowledges the page and broadcasts the answer. Here the broadcast alone
// fails, so the retry has to send it again without acknowledging a second time.
TEST_F(IncomingControllerTest, QuickReplyRetryRepeatsOnlyWhatFailed) {
    make();
    ASSERT_TRUE(controller->replies().repliesOffered());
    const NotifySignalBroadcasted page = postedPage(QStringLiteral("Room 5"));
    controller->onIncomingPage(page);
    EXPECT_TRUE(controller->quickReplyMode());
    EXPECT_TRUE(overlay->quickReplyGrid()->isVisible());
    backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), backend::RouteRule::forceStatus(500));
    const QString reply = controller->replies().quickReplyLabels().first();
    corvane::testing::awaitTask(controller->replies().sendQuickReply(reply));
    EXPECT_FALSE(controller->incoming());
    const QString bar = QStringLiteral("Not sent: \"%1\"").arg(reply);
    ASSERT_TRUE(waitFor([&] { return bars.contains(bar); }));
    // Counts every command so far, whatever its kind. Skipping that many below leaves what the
    // retry itself sent.
    const auto acksBefore = backend->requestsTo(QStringLiteral("/command")).size();
    backend->clearRouteRules();
    messenger->currentView()->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return bars.contains(QStringLiteral("Sent: \"%1\"").arg(reply)); }));
    // The bar can appear before a stray command has gone out; settling first lets such a command
    // be counted.
    settle();
    int acknowledgements = 0;
    int broadcasts = 0;
    for (const auto& r : backend->requestsTo(QStringLiteral("/command")).mid(acksBefore)) {
        acknowledgements += r.messageName() == u"AcknowledgeSignal";
        broadcasts += r.messageName() == u"BroadcastSignal";
    }
    EXPECT_EQ(acknowledgements, 0);
    EXPECT_EQ(broadcasts, 1);
}

// A page whose text equals one of the quick reply labels is taken for an answer, so it offers
// Acknowledge and not another set of replies. The later steps reach the same button by turning the
// replies off on this device.
TEST_F(IncomingControllerTest, RepliesToAReplyPageOfferAcknowledge) {
    make();
    const QString label = controller->replies().quickReplyLabels().first();
    controller->onIncomingPage(pageOn(QStringLiteral("p1"), {kMaster}, label));
    EXPECT_TRUE(controller->replies().isReplyPage(*controller->incoming()));
    EXPECT_FALSE(controller->quickReplyMode());
    EXPECT_TRUE(overlay->classicBanner()->acknowledgeButton()->isVisible());
    EXPECT_FALSE(overlay->quickReplyGrid()->isVisible());
    // Without quick replies on this device an ordinary page is acknowledged instead.
    controller->replies().setQuickRepliesShown(false);
    controller->onIncomingPage(pageOn(QStringLiteral("p2"), {kMaster}));
    EXPECT_TRUE(controller->acknowledgeInsteadOfReplies());
    EXPECT_TRUE(overlay->classicBanner()->acknowledgeButton()->isVisible());
    // The compact banner in the other views.
    overlay->setClassicView(false);
    EXPECT_TRUE(overlay->compactBanner()->isVisible());
    EXPECT_EQ(overlay->height(), 70);
    // Closing the compact banner takes the page off the desk, not just off the view.
    overlay->compactBanner()->closeButton()->click();
    EXPECT_FALSE(controller->incoming());
}

// Feeds the banner and the takeover a very long text full of characters that upset layout, and
// checks that it is cut, stripped of the direction override and still drawn at a readable size.
TEST_F(IncomingControllerTest, HostileTextIsShownFittedAndCut) {
    make();
    QString hostile;
    // A right-to-left override, a control character, a right-to-left mark and half of a surrogate
    // pair, then a plain word. Each round adds 11 characters, so the loop stops after 9091 rounds
    // at 100001.
    const QString chunk = QStringLiteral("\u202E\x01\u200F") + QChar(char16_t(0xDBFF)) + QStringLiteral("Zimmer ");
    while (hostile.size() < 100000) hostile += chunk;
    controller->onIncomingPage(pageOn(QStringLiteral("h1"), {kMaster}, hostile));
    settle();
    widgets::FittedText* body = overlay->classicBanner()->body();
    EXPECT_LE(body->text().size(), models::kMaxDisplayChars + 1);
    EXPECT_FALSE(body->text().contains(QChar(0x202E)));
    EXPECT_GE(body->pixelSize(), 18);
    EXPECT_LE(body->linesShown().size(), 3);
    // Paints at once, within the test, so that trouble in drawing the text shows up here.
    root.repaint();
    controller->onIncomingPage(pageOn(QStringLiteral("h2"), {kEmergency}, hostile));
    settle();
    EXPECT_LE(overlay->takeover()->body()->text().size(), models::kMaxDisplayChars + 1);
    root.repaint();
}

// The pass is due at 40'000 ms and not a millisecond sooner. Without the role it still uses up its
// turn but makes no classifier.
TEST_F(IncomingControllerTest, ReadPassNeedsTheRoleAndRunsOnce) {
    make();
    EXPECT_TRUE(controller->readPass().scheduled());
    timers->advance(39'999);
    EXPECT_TRUE(controller->readPass().scheduled());
    timers->advance(1);
    EXPECT_FALSE(controller->readPass().scheduled());
    settle();
    EXPECT_EQ(classifiersMade, 0);
    // Once per screen.
    controller->setMayEditQuickReplies(true);
    corvane::testing::awaitTask(controller->readPass().run());
    EXPECT_EQ(classifiersMade, 0);
}

// After dispose() the desk's entry points have to be harmless: a page is not shown, and a reply
// and an acknowledgement end without a command reaching the backend.
TEST_F(IncomingControllerTest, DisposedControllerIgnoresEverything) {
    make();
    // TearDown() disposes the desk again, so a second call has to be harmless too.
    controller->dispose();
    controller->onIncomingPage(pageOn(QStringLiteral("d1"), {kMaster}));
    EXPECT_FALSE(controller->incoming());
    corvane::testing::awaitTask(controller->replies().sendQuickReply(QStringLiteral("On my way")));
    corvane::testing::awaitTask(controller->acks().acknowledgeSignal(pageOn(QStringLiteral("d2"), {kMaster})));
    settle();
    EXPECT_TRUE(backend->requestsTo(QStringLiteral("/command")).isEmpty());
}

// A sound that cannot play locks the primer but does not hold up the rest of the arrival: the page
// stays incoming and the toast appears. The next sound that does play unlocks it again.
TEST_F(IncomingControllerTest, ToastTapRestoresTheWindowAndFailedSoundsLockThePrimer) {
    player.mode = testing::FakeAlertPlayer::Mode::fails;
    services::AudioPrimer primer(player);
    primerUnderTest = &primer;
    make();
    controller->onIncomingPage(pageOn(QStringLiteral("f1"), {kMaster}));
    ASSERT_TRUE(waitFor([&] { return primer.state() == services::AudioPrimerState::locked; }));
    ASSERT_TRUE(waitFor([&] { return toasts->shown.size() == 1; }));
    // The page stays incoming whatever the sound did.
    EXPECT_EQ(incomingId(), u"f1");
    ASSERT_TRUE(toasts->onTap);
    // Calls what the desk handed to the toast port, which stands for the user's tap.
    toasts->onTap();
    ASSERT_TRUE(waitFor([&] { return windowOps.calls.contains(u"showAndFocus"); }));
    player.mode = testing::FakeAlertPlayer::Mode::plays;
    controller->onIncomingPage(pageOn(QStringLiteral("f2"), {kMaster}));
    ASSERT_TRUE(waitFor([&] { return primer.state() == services::AudioPrimerState::unlocked; }));
    controller->dispose();
    primerUnderTest = nullptr;
}

// In the compact panel an emergency is announced by a signal when it takes over and another when
// it ends, so the owner of the panel can leave it and return. The recorded calls check that pair.
TEST_F(IncomingControllerTest, EmergencyInTheCompactPanelLeavesItAndReturns) {
    EXPECT_TRUE(corvane::testing::awaitTask(services::DeviceStore(prefs).setBringToFrontOnSignal(true)));
    panel = true;
    QStringList calls;
    make();
    QObject::connect(controller.get(), &services::ArrivalsDesk::emergencyTookOver,
                     [&](const NotifySignalBroadcasted& p) { calls << "suspend " + p.signalId(); });
    QObject::connect(controller.get(), &services::ArrivalsDesk::emergencyEnded,
                     [&](const NotifySignalBroadcasted&) { calls << QStringLiteral("resume"); });
    // A dialog open over the screen is closed by the takeover.
    auto* dialog = new QDialog(&root);
    dialog->show();
    const NotifySignalBroadcasted page = postedPage(QStringLiteral("Fire"));
    // The backend knows this id from the page just sent, so it takes the acknowledgement; the
    // emergency channel put in here makes the desk treat the arrival as an emergency.
    const NotifySignalBroadcasted emergency = pageOn(page.signalId(), {kEmergency}, QStringLiteral("Fire"));
    controller->onIncomingPage(emergency);
    // Checked without waiting: the signal has to come before onIncomingPage() returns.
    EXPECT_EQ(calls, QStringList{"suspend " + page.signalId()});
    ASSERT_TRUE(waitFor([&] { return !dialog->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return windowOps.calls.contains(u"isFocused"); }));
    testing::settle();
    // The compact panel shows it in place of a raise, and no snack bar speaks over it.
    EXPECT_TRUE(windowOps.raises.isEmpty());
    corvane::testing::awaitTask(controller->acks().acknowledgeSignal(emergency));
    EXPECT_EQ(calls.last(), u"resume");
    testing::settle();
    EXPECT_TRUE(bars.isEmpty());
}

// Whether the account offers replies is the owner's to say (the settings loader
// reads it checked); the start reads no settings of its own that could undo it.
TEST_F(IncomingControllerTest, TheStartKeepsTheOfferItWasTold) {
    // Told between construction and start, which is the moment a start that read the setting for
    // itself would overwrite.
    beforeStart = [](services::ArrivalsDesk& c) { c.replies().setOfferReplies(false); };
    make();
    EXPECT_FALSE(controller->replies().repliesOffered());
    EXPECT_TRUE(controller->replies().sheetReplyLabels().isEmpty());
}

// Both replies are put through followPage(), and only the one that means going asks for the page
// to be followed.
TEST_F(IncomingControllerTest, OnlyAGoingReplyFollowsThePage) {
    QList<QString> followed;
    make();
    QObject::connect(&controller->replies(), &services::IncomingQuickReplies::followWanted,
                     [&](const NotifySignalBroadcasted& p) { followed << p.signalId(); });
    const NotifySignalBroadcasted page = pageOn(QStringLiteral("g1"), {kMaster});
    corvane::testing::awaitTask(controller->replies().followPage(page, QStringLiteral("On My Way")));
    corvane::testing::awaitTask(controller->replies().followPage(page, QStringLiteral("Can't Make It")));
    EXPECT_EQ(followed, QList<QString>{QStringLiteral("g1")});
    // The grid's labels: the account's, else the theme's defaults; the sheet only when the account offers them.
    EXPECT_EQ(controller->replies().sheetReplyLabels(), controller->replies().quickReplyLabels());
    controller->replies().setOfferReplies(false);
    EXPECT_TRUE(controller->replies().sheetReplyLabels().isEmpty());
    EXPECT_FALSE(controller->replies().repliesOffered());
}

TEST_F(IncomingControllerTest, ReadPassClassifiesUnreadRepliesAndReloads) {
    // Saved before make(), so that the desk finds these replies when it starts.
    ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveQuickReplies(
        corvane::testing::testPass(), {QStringLiteral("On My Way"), QStringLiteral("Heading over")})));
    mayEditReplies = true;
    make();
    classifyOnTheBackend();
    // "On My Way" already has a known meaning, which leaves one reply for the classifier.
    ASSERT_EQ(services::ReplyReadPass::candidates(controller->replies().quickReplies()), QStringList{"Heading over"});
    timers->advance(40'000);
    ASSERT_TRUE(
        waitFor([&] { return services::ReplyReadPass::candidates(controller->replies().quickReplies()).isEmpty(); }));
    // One request for the one candidate. Its verdict reaches the screen through the reload, after
    // which the reply counts as going.
    EXPECT_EQ(backend->requestsTo(QStringLiteral("/v1/account/reply-intent")).size(), 1);
    EXPECT_TRUE(controller->replies().quickReplies().meansGoing(QStringLiteral("Heading over")));
}

// The banner view and the compose field share one place: the field shows while nothing is
// incoming, the banner while a page is. The view stands here in a window of its own over the same
// desk, so that its size can be changed freely.
TEST_F(IncomingControllerTest, BannerViewSwapsWithTheComposeFieldAndFollowsTheWindow) {
    make();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* view = new IncomingBannerView(*controller, &window);
    column->addWidget(view);
    column->addStretch();
    auto* compose = new QLabel(QStringLiteral("compose"));
    view->setComposeField(compose);
    window.resize(1280, 800);
    window.show();
    settle();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(compose->isVisible());
    // The classic view keeps its height of 140 with no page showing, so an arriving page does not
    // move what lies below.
    EXPECT_EQ(view->height(), 140);
    controller->onIncomingPage(pageOn(QStringLiteral("v1"), {kMaster}, QString(QLatin1String(""))));
    settle();
    EXPECT_FALSE(compose->isVisible());
    ASSERT_EQ(view->banner(), view->classicBanner());
    // No message and no composed values.
    EXPECT_EQ(view->classicBanner()->body()->text(), u"(incoming signal)");
    view->setClassicView(false);
    EXPECT_EQ(view->height(), 70);
    window.resize(1000, 450);
    settle();
    // The compact banner also follows the window's size: 70 at 1280 by 800, and 41 at 1000 by 450.
    EXPECT_EQ(view->height(), 41);
    controller->dismissIncoming();
    settle();
    EXPECT_TRUE(compose->isVisible());
}

// Another computer's write that lands while the read pass's last read before its write
// is held stays: the pass reads once, just before it writes, and puts only its own
// marks onto what it finds.
TEST_F(IncomingControllerTest, ReadPassKeepsAWriteThatLandedWhileItsReadBeforeTheWriteWasHeld) {
    ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveQuickReplies(
        corvane::testing::testPass(), {QStringLiteral("Heading over"), QStringLiteral("Later")})));
    mayEditReplies = true;
    make();
    classifyOnTheBackend();
    // Holding the classifier's request stops the pass midway, so the next step can be arranged
    // before it goes on.
    backend->setRouteRule(QStringLiteral("/v1/account/reply-intent"), backend::RouteRule::holdRequest());
    timers->advance(40'000);
    ASSERT_TRUE(waitFor([&] { return backend->heldRequests() == 1; }));
    // Set only now, when the desk's own loading is over, so the next read to be caught is the one
    // the pass makes before it writes.
    backend->setRouteRule(QStringLiteral("/query"), backend::RouteRule::holdRequest());
    const qsizetype classified = backend->requests().size();
    backend->releaseHeldRequests();
    // The released request no longer counts as held, so a count of one now means the read.
    ASSERT_TRUE(waitFor([&] { return backend->heldRequests() == 1; }));
    const QStringList edited{QStringLiteral("Heading over"), QStringLiteral("Later"), QStringLiteral("Back soon")};
    for (backend::Layout& layout : backend->state().account(QString::fromLatin1(TestOffice::accountA))->layouts) {
        if (!QString::fromStdString(layout.itemSets.dump()).contains(QStringLiteral("quickreplies"))) continue;
        // The other computer's edit goes straight into the backend's state. It makes no request,
        // so it disturbs neither the held one nor the count of reads at the end.
        layout.itemSets = models::Json::array({models::quickRepliesItemSet(edited).toJson()});
        layout.measure();
    }
    // The rules are lifted before the release, or the reads that follow the write would be held in
    // turn.
    backend->clearRouteRules();
    backend->releaseHeldRequests();
    ASSERT_TRUE(waitFor([&] {
        // "Back soon" came after the pass read: it waits for the next pass.
        return !services::ReplyReadPass::candidates(controller->replies().quickReplies())
                    .contains(QStringLiteral("Heading over")) &&
               controller->replies().quickReplies().replies() == edited;
    }));
    // Read afresh from the account, since the screen could show a list that was never saved.
    const std::optional<models::QuickReplySet> kept =
        corvane::testing::awaitTask(service->settingsLayouts().quickReplySetChecked());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->replies(), edited);
    // Either mark will do, so the test does not depend on whether the classifier takes the reply
    // to mean going.
    EXPECT_TRUE(kept->read().contains(QStringLiteral("Heading over")) ||
                kept->goingOverrides().contains(QStringLiteral("Heading over")));
    // Between the classifier's answer and the write, one read: the held one.
    int reads = 0;
    const QList<backend::RecordedRequest> since = backend->requests().mid(classified);
    for (const backend::RecordedRequest& r : since) {
        // Reads after the write belong to the reload and are not part of the rule, so counting
        // stops there.
        if (r.messageName() == QStringLiteral("ReplaceLayoutItemSets")) break;
        if (r.path == QStringLiteral("/query")) ++reads;
    }
    EXPECT_EQ(reads, 1);
}

// Two equal replies edited on another computer while the read pass waits on the
// classifier: the pass writes its marks onto the list as edited, each copy kept
// or gone as the other writer left it, and the main screen shows what the account keeps.
struct EqualRepliesCase {
    const char* name;
    QStringList before;  // as the pass first read them
    QStringList edited;  // as the other computer wrote them meanwhile
};

// GoogleTest picks this up for its messages and prints the row's name; without it a failure would
// show the struct's raw bytes.
void PrintTo(const EqualRepliesCase& c, std::ostream* out) { *out << c.name; }

class ReadPassEqualReplies : public IncomingControllerTest, public ::testing::WithParamInterface<EqualRepliesCase> {};

// The pass reads the list, is held at the classifier while the other writer saves, and then
// writes. The account and the screen must both end up with the edited list, copy for copy and in
// its order.
TEST_P(ReadPassEqualReplies, KeepWhatTheOtherWriterDidToEachCopy) {
    const EqualRepliesCase& c = GetParam();
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveQuickReplies(corvane::testing::testPass(), c.before)));
    mayEditReplies = true;
    make();
    ASSERT_EQ(controller->replies().quickReplies().replies(), c.before);
    classifyOnTheBackend();
    backend->setRouteRule(QStringLiteral("/v1/account/reply-intent"), backend::RouteRule::holdRequest());
    timers->advance(40'000);
    ASSERT_TRUE(waitFor([&] { return backend->heldRequests() == 1; }));
    // Only the classifier's route is held here, so the other writer's save can go through the
    // service in the usual way.
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveQuickReplies(corvane::testing::testPass(), c.edited)));
    backend->clearRouteRules();
    backend->releaseHeldRequests();
    // The pass's marks reach the screen only with its reload after its save.
    ASSERT_TRUE(waitFor([&] {
        const models::QuickReplySet& shown = controller->replies().quickReplies();
        // Waits for "OK" alone, which is in both lists of every row. A text the other writer
        // added, such as "Busy" or "Fine", may still wait for a later pass.
        return !services::ReplyReadPass::candidates(shown).contains(QStringLiteral("OK"));
    }));
    const std::optional<models::QuickReplySet> kept =
        corvane::testing::awaitTask(service->settingsLayouts().quickReplySetChecked());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->replies(), c.edited);
    EXPECT_TRUE(kept->read().contains(QStringLiteral("OK")) || kept->goingOverrides().contains(QStringLiteral("OK")));
    EXPECT_EQ(controller->replies().quickReplies().replies(), c.edited);
}

// A pass that wrote back its first list would undo each edit. In OneCopyRemoved, for instance, it
// would bring the second "OK" back and make three replies out of two; in OneCopyRenamed it would
// turn "Fine" into "OK" again.
INSTANTIATE_TEST_SUITE_P(Table, ReadPassEqualReplies,
                         ::testing::Values(EqualRepliesCase{"OneCopyRemoved", {"OK", "OK", "Later"}, {"OK", "Later"}},
                                           EqualRepliesCase{"OneCopyAdded", {"OK", "Later"}, {"OK", "Later", "OK"}},
                                           EqualRepliesCase{"BothCopiesKept", {"OK", "OK"}, {"OK", "OK", "Busy"}},
                                           EqualRepliesCase{"OneCopyRenamed", {"OK", "OK"}, {"OK", "Fine"}}),
                         [](const ::testing::TestParamInfo<EqualRepliesCase>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // within the table and made of letters, digits or underscores,
                             // without spaces.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace corvane::screens
