// What a session owes itself of the emergency channel, asked for once its hub hears: a
// page service on the test office of the local backend, the run's carry on a clock the
// test moves, and the emergencies another computer sent through the backend while no
// session of this run heard it.

#include "services/alerts/emergency_catch_up.h"

#include "backend/backend_test_support.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/alerts/emergency_carry.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_store.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/manual_timer_source.h"
#include "support/page_samples.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>
#include <memory>

using namespace corvane;
using backend::testing::TestOffice;
namespace ct = corvane::testing;

namespace {

const QString kWindowPeer = QStringLiteral("window-peer-device");

struct WindowSession {
    std::unique_ptr<backend::LocalBackend> backend = backend::testing::startBackend();
    qint64 clockMs = 5'000'000;
    services::EmergencyCarry carry{nullptr, [this] { return clockMs; }};
    platform::MemoryPreferenceStore prefs;
    std::unique_ptr<services::SignalRPageService> service;
    std::unique_ptr<services::SignalStore> store;
    // The retries' waits, moved by hand.
    std::shared_ptr<ct::ManualTimerSource> timers = std::make_shared<ct::ManualTimerSource>();
    services::EmergencyCatchUp* catchUp = nullptr;
    // What the session's coordinator let through, in order.
    QStringList delivered;
    QStringList acks;

    WindowSession() {
        backend->setRecordBodies(true);
        services::PageServiceEnvironment env;
        env.apiBase = QUrl(backend->baseUrl());
        service = std::make_unique<services::SignalRPageService>(std::make_unique<services::DeliveryCoordinator>(),
                                                                 std::make_unique<services::Session>(), prefs, env);
        // This computer met the emergency channel before: the question goes out at once.
        service->session().emergencyChannelId = QString::fromLatin1(TestOffice::emergencyA);
        store = std::make_unique<services::SignalStore>(
            &service->coordinator(), [this] { return service->session().emergencyChannelId.value_or(QString()); });
        carry.sessionBuilt(service.get());
        catchUp = new services::EmergencyCatchUp(*service, store.get(), &carry, timers);
        QObject::connect(&service->coordinator(), &services::DeliveryCoordinator::pages, &carry,
                         [this](const models::NotifySignalBroadcasted& page) { delivered << page.signalId(); });
        QObject::connect(&service->coordinator(), &services::DeliveryCoordinator::acks, &carry,
                         [this](const models::NotifySignalAcknowledged& ack) { acks << ack.signalId(); });
    }
    ~WindowSession() {
        if (service) ct::awaitTask(service->dispose());
        store.reset();
        service.reset();
    }

    // Another computer's command as the backend takes it up, stamped `agoMs` before now by
    // the sender's clock.
    void sendElsewhere(const models::Json& own, qint64 agoMs = 0) {
        backend::HttpRequest request;
        request.method = "POST";
        request.target = "/command";
        request.path = QStringLiteral("/command");
        const QString token =
            backend->issueAccessToken(QString::fromLatin1(TestOffice::memberA),
                                      QString::fromLatin1(TestOffice::accountA), std::nullopt, kWindowPeer);
        request.headers = {{"Authorization", "Bearer " + token.toLatin1()}, {"Content-Type", "application/json"}};
        models::Json command = backend::testing::command(own, QString::fromLatin1(TestOffice::accountA), kWindowPeer);
        command["Created"] = QDateTime::currentDateTimeUtc().addMSecs(-agoMs).toString(Qt::ISODateWithMs).toStdString();
        request.body = QByteArray::fromStdString(command.dump());
        ASSERT_EQ(backend->serve(request).status, 200);
    }
    void emergency(const QString& id, qint64 agoMs = 0) {
        sendElsewhere({{"MessageName", "BroadcastSignal"},
                       {"SignalId", id.toStdString()},
                       {"Message", "EMERGENCY: Room 3"},
                       {"ChannelIds", models::Json::array({TestOffice::emergencyA})}},
                      agoMs);
    }
    // Received by the backend `receivedAgoMs` before now on its own clock, stamped
    // `skewMs` off that by its sender's.
    void emergencyReceived(const QString& id, qint64 receivedAgoMs, qint64 skewMs = 0) {
        const QDateTime at = QDateTime::currentDateTimeUtc().addMSecs(-receivedAgoMs);
        backend->setWallClock([at] { return at; });
        emergency(id, receivedAgoMs - skewMs);
        backend->setWallClock({});
    }
    void acknowledged(const QString& id) {
        sendElsewhere({{"MessageName", "AcknowledgeSignal"},
                       {"SignalId", id.toStdString()},
                       {"ChannelId", TestOffice::emergencyA},
                       {"ExpectedVersion", 1}});
    }

    // The hub hears.
    void hear() {
        const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
        QCoro::Task<void> connecting =
            service->connect(QStringLiteral("dev-1"), QString::fromLatin1(TestOffice::ownerA), QString(), token);
        ct::awaitTask(std::move(connecting));
    }
    // The hub hears; true once the question was answered and what it found went through.
    bool connect() {
        hear();
        return ct::waitUntil([this] { return catchUp->settled(); }) && ct::settle();
    }
    int questions() const {
        int n = 0;
        for (const auto& r : backend->requestsTo(QStringLiteral("/query")))
            if (r.messageName() == u"QuerySignalList") ++n;
        return n;
    }
};

models::NotifySignalBroadcasted carriedPage(const QString& id, qint64 agoMs) {
    models::SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.signalId = id;
    f.channels = {QString::fromLatin1(TestOffice::emergencyA)};
    f.created = models::Timestamp::fromDateTime(QDateTime::currentDateTimeUtc().addMSecs(-agoMs));
    return models::NotifySignalBroadcasted(f, id);
}

// The window runs from the run's start (here, two seconds before the hub hears); only the
// newest emergency of it still unanswered goes through, once; one sent before the run, or
// answered elsewhere, does not; a carried one is weighed with them.
TEST(EmergencyCatchUp, TheNewestUnansweredEmergencyOfTheWindowGoesThroughOnce) {
    struct Row {
        const char* name;
        std::function<void(WindowSession&)> before;  // while no session heard
        QStringList delivered;
    };
    const Row rows[] = {
        {"one sent while nobody heard", [](WindowSession& w) { w.emergency("sos"); }, {"sos"}},
        {"answered elsewhere meanwhile",
         [](WindowSession& w) {
             w.emergency("sos");
             w.acknowledged("sos");
         },
         {}},
        {"two: the newer",
         [](WindowSession& w) {
             w.emergency("older", 1000);
             w.emergency("newer");
         },
         {"newer"}},
        {"the newer answered: the older is not raised for it",
         [](WindowSession& w) {
             w.emergency("older", 1000);
             w.emergency("newer");
             w.acknowledged("newer");
         },
         {"older"}},
        {"received before the run began", [](WindowSession& w) { w.emergencyReceived("before", 60'000); }, {}},
        {"stamped a minute back by its sender, received now",
         [](WindowSession& w) { w.emergency("late", 60'000); },
         {"late"}},
        {"carried, not on the backend (it came by the local network)",
         [](WindowSession& w) {
             w.carry.carryEmergency(QString::fromLatin1(TestOffice::accountA), carriedPage("carried", 500));
         },
         {"carried"}},
        {"carried, answered elsewhere since",
         [](WindowSession& w) {
             w.emergency("carried", 500);
             w.carry.carryEmergency(QString::fromLatin1(TestOffice::accountA), carriedPage("carried", 500));
             w.acknowledged("carried");
         },
         {}},
        {"carried, and a newer one sent meanwhile",
         [](WindowSession& w) {
             w.carry.carryEmergency(QString::fromLatin1(TestOffice::accountA), carriedPage("carried", 1500));
             w.emergency("newer");
         },
         {"newer"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WindowSession w;
        w.clockMs += 2000;
        row.before(w);
        ASSERT_TRUE(w.connect());
        EXPECT_EQ(w.delivered, row.delivered);
        EXPECT_EQ(w.questions(), 1) << "asked once";
        EXPECT_TRUE(w.store->signalsFor(QString::fromLatin1(TestOffice::emergencyA)).isEmpty())
            << "the emergency channel stays out of the history";
    }
}

// Nothing owed (another session of the run hears) and nothing carried: no question.
TEST(EmergencyCatchUp, ASessionThatHearsBesideAnotherAsksNothing) {
    WindowSession w;
    const std::optional<qint64> earlier = w.carry.cloudHears();
    ASSERT_TRUE(earlier.has_value());
    w.emergency("sos");
    ASSERT_TRUE(w.connect());
    EXPECT_EQ(w.questions(), 0);
    EXPECT_TRUE(w.delivered.isEmpty());
    w.carry.cloudStops();
}

}  // namespace

namespace {

// The hub drops and comes back: what was sent while it was away is asked for once it hears
// again, and taken over; nothing was owed before.
TEST(EmergencyCatchUp, AHubThatReconnectsAsksForWhatItMissed) {
    WindowSession w;
    ASSERT_TRUE(w.connect());
    EXPECT_EQ(w.questions(), 0) << "nothing was sent while nobody heard";
    w.backend->setDeviceCut(QStringLiteral("dev-1"), true);
    ASSERT_TRUE(ct::waitUntil([&] { return w.service->health().episodeCount() > 0; })) << "the hub is lost";
    w.clockMs += 1500;
    w.emergency("while-away");
    w.backend->setDeviceCut(QStringLiteral("dev-1"), false);
    ASSERT_TRUE(ct::waitUntil([&] { return w.delivered.contains(QStringLiteral("while-away")); }))
        << "asked for once it heard again";
    ASSERT_TRUE(ct::settle());
    EXPECT_EQ(w.questions(), 1);
    EXPECT_EQ(w.delivered, QStringList{QStringLiteral("while-away")});
}

}  // namespace

namespace {

// Two emergencies another computer sent while no session heard, received by the backend a
// moment apart, its sender's clock anywhere from two minutes behind to two minutes ahead:
// the one the backend received last is raised, whatever the stamps say; with that one
// answered elsewhere, the other is, for nobody answered it.
TEST(EmergencyCatchUp, TheSendersClocksDecideNothingInAnOutage) {
    const qint64 skews[] = {-120'000, -1000, 0, 1000, 120'000};
    const qint64 gaps[] = {300, 1000};
    struct Pair {
        qint64 first = 0;
        qint64 second = 0;
    };
    QList<Pair> pairs;
    for (const qint64 skew : skews) {
        pairs.append({skew, 0});
        if (skew != 0) pairs.append({0, skew});
    }
    for (const qint64 gap : gaps) {
        for (const Pair& pair : pairs) {
            for (const bool secondAnswered : {false, true}) {
                SCOPED_TRACE(QStringLiteral("clocks %1 ms and %2 ms, %3 ms apart%4")
                                 .arg(pair.first)
                                 .arg(pair.second)
                                 .arg(gap)
                                 .arg(secondAnswered ? QStringLiteral(", the second answered") : QString())
                                 .toStdString());
                WindowSession w;
                w.clockMs += 5000;
                w.emergencyReceived(QStringLiteral("first"), 500 + gap, pair.first);
                w.emergencyReceived(QStringLiteral("second"), 500, pair.second);
                if (secondAnswered) w.acknowledged(QStringLiteral("second"));
                ASSERT_TRUE(w.connect());
                EXPECT_EQ(w.delivered,
                          QStringList{secondAnswered ? QStringLiteral("first") : QStringLiteral("second")});
            }
        }
    }
}

// The question fails (503) once or twice: the window stays owed, nothing is read as an
// empty answer, and it is asked again after a wait that doubles, until it is answered.
TEST(EmergencyCatchUp, AFailedQuestionIsAskedAgainUntilItIsAnswered) {
    EXPECT_EQ(services::EmergencyCatchUp::retryWait(1), std::chrono::milliseconds(1000));
    EXPECT_EQ(services::EmergencyCatchUp::retryWait(2), std::chrono::milliseconds(2000));
    EXPECT_EQ(services::EmergencyCatchUp::retryWait(5), std::chrono::milliseconds(16000));
    EXPECT_EQ(services::EmergencyCatchUp::retryWait(6), std::chrono::milliseconds(30000));
    EXPECT_EQ(services::EmergencyCatchUp::retryWait(60), std::chrono::milliseconds(30000)) << "bounded";
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        WindowSession w;
        w.clockMs += 2000;
        w.emergency(QStringLiteral("sos"));
        w.backend->setRouteRule(QStringLiteral("/query#QuerySignalList"),
                                backend::RouteRule::forceStatus(503, failing));
        w.hear();
        for (int failed = 1; failed <= failing; ++failed) {
            ASSERT_TRUE(ct::waitUntil([&] { return w.catchUp->failures() == failed; }));
            ASSERT_TRUE(ct::settle());
            EXPECT_FALSE(w.catchUp->settled()) << "the window is still owed";
            EXPECT_TRUE(w.delivered.isEmpty());
            EXPECT_EQ(w.questions(), failed);
            const qint64 wait = services::EmergencyCatchUp::retryWait(failed).count();
            EXPECT_EQ(w.timers->nextDueMs() - w.timers->nowMs(), wait);
            w.timers->advance(wait - 1);
            ASSERT_TRUE(ct::settle());
            EXPECT_EQ(w.questions(), failed) << "not before its wait";
            w.timers->advance(1);
        }
        ASSERT_TRUE(ct::waitUntil([&] { return w.catchUp->settled(); }));
        ASSERT_TRUE(ct::settle());
        EXPECT_EQ(w.questions(), failing + 1);
        EXPECT_EQ(w.catchUp->failures(), 0);
        EXPECT_EQ(w.delivered, QStringList{QStringLiteral("sos")});
    }
}

// Twenty-five emergencies while no session heard, the newest twenty-one answered elsewhere:
// the newest of those nobody answered is reached and raised.
TEST(EmergencyCatchUp, AnUnansweredEmergencyIsReachedHoweverManyAnsweredOnesSurroundIt) {
    WindowSession w;
    w.clockMs += 5000;
    for (int i = 0; i < 25; ++i) w.emergencyReceived(QStringLiteral("sos-%1").arg(i), 4000 - i * 100);
    for (int i = 4; i < 25; ++i) w.acknowledged(QStringLiteral("sos-%1").arg(i));
    ASSERT_TRUE(w.connect());
    EXPECT_EQ(w.delivered, QStringList{QStringLiteral("sos-3")});
    EXPECT_EQ(w.questions(), 1);
}

// An emergency this session heard is answered elsewhere while its hub is away: once it
// hears again, the question learns the answer and tells it as a live acknowledgement would.
TEST(EmergencyCatchUp, AnAnswerGivenWhileTheHubWasAwayReachesTheSession) {
    WindowSession w;
    ASSERT_TRUE(w.connect());
    w.emergency(QStringLiteral("sos"));
    ASSERT_TRUE(ct::waitUntil([&] { return w.delivered.contains(QStringLiteral("sos")); }));
    w.backend->setDeviceCut(QStringLiteral("dev-1"), true);
    ASSERT_TRUE(ct::waitUntil([&] { return w.service->health().episodeCount() > 0; })) << "the hub is lost";
    w.clockMs += 60'000;
    w.acknowledged(QStringLiteral("sos"));
    EXPECT_TRUE(w.acks.isEmpty());
    w.backend->setDeviceCut(QStringLiteral("dev-1"), false);
    ASSERT_TRUE(ct::waitUntil([&] { return w.acks.contains(QStringLiteral("sos")); }));
    ASSERT_TRUE(ct::waitUntil([&] { return w.catchUp->settled(); }));
    ASSERT_TRUE(ct::settle());
    EXPECT_EQ(w.acks, QStringList{QStringLiteral("sos")});
    EXPECT_TRUE(w.store->isAcked(QStringLiteral("sos")));
    EXPECT_EQ(w.delivered, QStringList{QStringLiteral("sos")}) << "nothing raised again";
}

}  // namespace
