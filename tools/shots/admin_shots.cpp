// The administration and diagnostics screens in their named states.

#include "backend/local_backend.h"
#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "platform/preferences/memory_preference_store.h"
#include "screens/about/about_screen.h"
#include "screens/account/account_screen.h"
#include "screens/activity/activity_screen.h"
#include "screens/channels/channel_dialogs.h"
#include "screens/channels/channel_rules.h"
#include "screens/channels/channels_screen.h"
#include "services/activity/activity_upload.h"
#include "services/auth/account_service.h"
#include "ui/navigator.h"

#include <QCoroTask>
#include <QRandomGenerator>
#include "screens/network_health/network_health_screen.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/page/page_service.h"
#include "shot_clock.h"
#include "shot_list.h"
#include "shot_office.h"
#include "support/fake_clipboard.h"

namespace corvane::shots {
namespace {

// A page service that reaches no backend, with the identity the hub gave it.
services::SignalRPageService* pageService(ShotStage& stage, platform::PreferenceStore& prefs) {
    services::PageServiceEnvironment env;
    // A loopback address keeps whatever is sent with this base on the machine.
    env.apiBase = QUrl(QStringLiteral("http://127.0.0.1:9"));
    env.netTime = shotNetTime();
    // networkHealth hands the screen the same clock function, so the times the service records and
    // the times the screen compares them with come from one source.
    env.healthClock = shotDateTime;
    auto* page = new services::SignalRPageService(std::make_unique<services::DeliveryCoordinator>(),
                                                  std::make_unique<services::Session>(), prefs, env);
    // Ties the service to the stage, so callers hold a plain pointer and must not delete it. Qt
    // emits destroyed before it deletes the children, so a preference store parented to the stage
    // is still there when the service goes.
    QObject::connect(&stage, &QObject::destroyed, [page] { delete page; });
    page->session().applyConnectionCreated(QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438"),
                                           QStringLiteral("conn-7Qx2"), QStringLiteral("dev-front-desk-01"),
                                           QStringLiteral("corvane"), QStringLiteral("user-3"));
    const QStringList lines{
        QStringLiteral("Connecting to wss://hub (account=6513…, tenant=corvane, device=dev-front…)…"),
        QStringLiteral("CONNECTED (state=Connected). Waiting for NotifyConnectionCreated…"),
        QStringLiteral("Loaded 4 channel names (3 live)."), QStringLiteral("SignInDevice POST 200 ✅"),
        QStringLiteral("telemetry skipped: within 6h cooldown.")};
    // Offered in list order and before networkHealth adds its own, so the failed post and the
    // disconnect of the dropping state come after these.
    for (const QString& line : lines) page->diagnostics().offer(line);
    return page;
}

enum class Health { connected, dropping, internetDown };

// Builds a connection history by calling the health recorder directly, then shows the screen over
// it. The connection state is passed to the screen separately from that history, so a new case has
// to set both to match.
void networkHealth(ShotStage& stage, Health health) {
    auto* prefs = new platform::MemoryPreferenceStore(&stage);
    auto* page = pageService(stage, *prefs);
    // Static because deps keeps only its address and the screen outlives this call; the health
    // shots share the one instance.
    static testing::FakeClipboard clipboard;
    screens::NetworkHealthDeps deps;
    deps.prefs = prefs;
    deps.clipboard = &clipboard;
    deps.clock = shotDateTime;
    auto state = services::PageConnectionState::connected;
    if (health == Health::dropping) {
        // Each episode is closed by a success before the next begins, so four drops are recorded
        // and the last one has recovered. That is why state stays connected here.
        for (int i = 0; i < 4; ++i) {
            page->health().episodeStarted();
            page->health().connectSucceeded();
        }
        page->diagnostics().offer(QStringLiteral("Broadcast POST FAILED ❌ (after retries)"));
        page->diagnostics().offer(QStringLiteral("Disconnected."));
    } else {
        page->health().connectSucceeded();
    }
    if (health == Health::internetDown) {
        // The success above comes first, so this episode is the loss of a working connection. No
        // success follows it, unlike in the dropping case.
        page->health().episodeStarted();
        state = services::PageConnectionState::disconnected;
        // Set for this state alone. The same address stands in peers and in connected, which makes
        // the one known peer also the one connected.
        deps.peerView = [] {
            screens::LanSnapshot lan;
            lan.peers = {services::LanPeer{QStringLiteral("192.168.1.24"), QStringLiteral("dev-op-2"), shotDateTime()}};
            lan.connected = {QStringLiteral("192.168.1.24")};
            return lan;
        };
    }
    stage.fill(new screens::NetworkHealthScreen(*page, state, nullptr, deps));
    stage.settle(100);
}

void showChannels(ShotStage& stage, bool member) {
    Office o = office(stage, member);
    screens::ChannelsScreenDeps deps;
    deps.prefs = o.prefs;
    deps.account = o.account;
    auto* screen = new screens::ChannelsScreen(*o.page, deps);
    o.navigator->push(screen);
    // The screen is pushed first because its own loading flag is what the wait polls; settling
    // before the load has ended would picture the loading state.
    stage.waitUntil([screen] { return !screen->loading(); }, 5000);
    stage.settle(400);
}

void showAccount(ShotStage& stage, bool member) {
    Office o = office(stage, member);
    screens::AccountScreenDeps deps;
    deps.prefs = o.prefs;
    deps.account = o.account;
    const QString base = o.backend->baseUrl();
    const QString token = o.token;
    // Captures copies of the two strings and not the local Office, since the screen keeps this
    // factory and may call it after showAccount has returned.
    deps.makeActivity = [base, token] {
        services::SessionLookup lookup = [token]() -> QCoro::Task<services::StoredSession> {
            // Reads token without suspending first. A lambda's captures live in the lambda object
            // and not in the coroutine frame, so a co_await added before this line would need its
            // own copy of token.
            co_return services::StoredSession{kSampleAccount, token};
        };
        return std::make_unique<services::ActivityService>(
            std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>()), lookup, base);
    };
    auto* screen = new screens::AccountScreen(*o.page, deps);
    o.navigator->push(screen);
    stage.waitUntil([screen] { return screen->lanView().visible; }, 5000);
    stage.settle(600);
}

// Pages of the last 90 days, heavier on weekdays and at mid-morning.
void uploadActivity(const Office& o) {
    QList<models::Json> events;
    const QStringList rooms{QStringLiteral("Op 1"), QStringLiteral("Op 2"), QStringLiteral("Hygiene"),
                            QStringLiteral("X-ray"), QStringLiteral("Front")};
    // The fixed seed gives the same draws on each run, so the pictures can be compared. An extra
    // draw anywhere in the loop shifts all the values after it.
    QRandomGenerator random(7);
    const QDateTime now = shotDateTime();
    int id = 0;
    for (int day = 0; day < 90; ++day) {
        const QDate date = now.date().addDays(-day);
        // Days 6 and 7 are Saturday and Sunday and get one page; a weekday gets 6 plus 0 to 7, so
        // 6 to 13.
        const int count = date.dayOfWeek() >= 6 ? 1 : 6 + int(random.bounded(8));
        for (int i = 0; i < count; ++i) {
            // Hours run from 8 to 17 and minutes from 0 to 59, so the pages fall between 08:00 and
            // 17:59 local time.
            const QDateTime at(date, QTime(8 + int(random.bounded(10)), int(random.bounded(60))));
            models::Json e = models::Json::object();
            // The counter is not reset per day, so ids stay unique over the whole upload.
            e["id"] = QStringLiteral("e%1").arg(++id).toStdString();
            e["t"] = at.toMSecsSinceEpoch();
            // Minutes east of UTC, from Qt's seconds: at UTC+2, 7200 becomes 120.
            e["off"] = at.offsetFromUtc() / 60;
            e["where"] = rooms[int(random.bounded(qsizetype(rooms.size())))].toStdString();
            e["typed"] = false;
            // About one page in ten has no answer, written as null. The others are answered 15
            // seconds to just under 255 seconds after they were sent.
            e["ack"] = random.bounded(10) == 0
                           ? models::Json(nullptr)
                           : models::Json(at.toMSecsSinceEpoch() + 15'000 + random.bounded(240'000));
            events.append(e);
        }
    }
    // Posts at most 200 events at a time; mid() cuts the last slice short, so 450 events go as
    // 200, 200 and 50. waitFor runs each post to its end before the next starts, so the upload is
    // over before showActivity creates its screen.
    for (qsizetype from = 0; from < events.size(); from += 200)
        QCoro::waitFor(services::postActivity(
            std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>()), o.backend->baseUrl(),
            kSampleAccount, "shot-device", events.mid(from, 200), o.token));
}

void showActivity(ShotStage& stage, int days, bool empty) {
    Office o = office(stage, false);
    if (!empty) uploadActivity(o);
    const QString base = o.backend->baseUrl();
    const QString token = o.token;
    auto* screen = new screens::ActivityScreen([base, token] {
        services::SessionLookup lookup = [token]() -> QCoro::Task<services::StoredSession> {
            co_return services::StoredSession{kSampleAccount, token};
        };
        // The same clock function that uploadActivity dates its events by, so the range asked for
        // and the events share one present.
        return std::make_unique<services::ActivityService>(
            std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>()), lookup, base,
            shotDateTime);
    });
    o.navigator->push(screen);
    stage.waitUntil([screen] { return screen->result().has_value(); }, 5000);
    // The first result is taken to be the 30-day one, so only other ranges are asked for here.
    if (days != 30) {
        screen->setDays(days);
        stage.waitUntil(
            [screen, days] {
                // The 30-day result may still be held after setDays, so having a result is not
                // enough; for 7 days the wait ends only once the data itself says 7. The data is
                // tested first because a result can come without it.
                return screen->result() && screen->result()->data && screen->result()->data->days == days;
            },
            5000);
    }
    stage.settle(600);
}

// Stands in for the real version lookup, so the about picture does not change with each build.
QCoro::Task<QMap<QString, QString>> fixedVersion() {
    QMap<QString, QString> info{{QStringLiteral("version"), QStringLiteral("1.4.2")},
                                {QStringLiteral("build"), QStringLiteral("57")}};
    co_return info;
}

// The names identify the shots and the lambdas capture nothing, so no office or screen is made
// until an entry is run. The list is filled during static initialisation, so adminShots() is for
// use once main has begun.
const std::vector<ShotState> kShots{
    {"health-connected", [](ShotStage& s) { networkHealth(s, Health::connected); }},
    {"health-dropping", [](ShotStage& s) { networkHealth(s, Health::dropping); }},
    {"health-internet-down-local-peer", [](ShotStage& s) { networkHealth(s, Health::internetDown); }},
    {"channels-admin", [](ShotStage& s) { showChannels(s, false); }},
    {"channels-member", [](ShotStage& s) { showChannels(s, true); }},
    {"channels-sound-picker",
     [](ShotStage& s) {
         showChannels(s, false);
         screens::PickerSpec spec;
         spec.title = QStringLiteral("Message sound: Front Desk");
         spec.max = 15;
         spec.initial = 3;
         spec.label = [](int n) { return screens::soundOptionLabel(models::SoundPack::classic, n); };
         spec.dropdown = true;
         auto* dialog = new screens::RadioPickerDialog(spec, s.content());
         // show() returns at once, so settle runs with the dialog open over the channels screen; a
         // blocking call would wait for a choice that nobody makes.
         dialog->show();
         s.settle(200);
     }},
    {"channels-expiry-picker",
     [](ShotStage& s) {
         showChannels(s, false);
         screens::PickerSpec spec;
         spec.title = QStringLiteral("Signal stays on screen: Front Desk");
         spec.max = 5;
         spec.initial = 2;
         spec.label = &screens::minutesLabel;
         auto* dialog = new screens::RadioPickerDialog(spec, s.content());
         dialog->show();
         s.settle(200);
     }},
    {"account-admin", [](ShotStage& s) { showAccount(s, false); }},
    {"account-member", [](ShotStage& s) { showAccount(s, true); }},
    {"activity-7", [](ShotStage& s) { showActivity(s, 7, false); }},
    {"activity-30", [](ShotStage& s) { showActivity(s, 30, false); }},
    {"activity-90", [](ShotStage& s) { showActivity(s, 90, false); }},
    {"activity-empty", [](ShotStage& s) { showActivity(s, 30, true); }},
    {"about",
     [](ShotStage& s) {
         screens::AboutScreenDeps deps;
         deps.appInfo = &fixedVersion;
         s.fill(new screens::AboutScreen(deps));
         s.settle(50);
     }},
};

}  // namespace

const std::vector<ShotState>& adminShots() { return kShots; }

}  // namespace corvane::shots
