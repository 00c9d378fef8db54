// A page posted by one client reaches a second client's delivery coordinator
// through the local backend's hub on loopback. Reports p50 and p99 over the pages
// and how the time splits: the post until the backend holds the request
// ("post"), the backend until the receiving client holds the hub message
// ("backend", which includes the WebSocket hop), and the client's own decoding and
// delivery on a later turn of the event loop ("client").

#include "backend/local_backend.h"
#include "platform/json_http.h"
#include "platform/net_time_client.h"
#include "services/cloud/reconnect_health.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/hub/hub_connection_service.h"
#include "services/hub/hub_message_handler.h"

#include <benchmark/benchmark.h>

#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace {

using corvane::models::Json;
using namespace corvane::services;
using namespace std::chrono_literals;

// The seed, the posted command, the access tokens and both clients' session ports all use this
// account id, so changing it in one place alone would leave them talking about different accounts.
constexpr const char* kAccount = "aaaaaaaa-0000-4000-8000-00000000000a";
constexpr const char* kMaster = "c0000000-0000-4000-8000-0000000000a2";
constexpr const char* kSender = "sender@a.test";
constexpr const char* kReceiver = "receiver@a.test";

// Describes one account with one active channel. Each address goes in twice, as a login and as an
// owner of the account, because the tokens are later issued for these addresses on this account.
Json seed() {
    Json logins = Json::array();
    Json members = Json::array();
    for (const char* email : {kSender, kReceiver}) {
        logins.push_back(Json{{"email", email}, {"name", email}, {"password", "bench-password"}});
        members.push_back(Json{{"email", email}, {"role", "owner"}});
    }
    Json channel =
        Json{{"ChannelId", kMaster}, {"Name", "Front Desk"}, {"Type", 2}, {"LayoutId", ""}, {"Active", true}};
    Json account = Json{{"accountUid", kAccount},
                        {"name", "Bench office"},
                        {"members", members},
                        {"channels", Json::array({channel})},
                        {"layouts", Json::array()}};
    return Json{{"logins", logins}, {"accounts", Json::array({account})}};
}

// Builds the body of one command. The caller chooses the signal id, since that is what it later
// compares with the delivered page to know its own page has arrived.
QByteArray broadcast(const QString& signalId, const QString& device) {
    const std::string id = "cmd_" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    Json c = Json::object();
    c["MessageName"] = "BroadcastSignal";
    c["SignalId"] = signalId.toStdString();
    c["Message"] = "Dr. Lee · Room 2";
    c["ComposedMessage"] = Json::array();
    c["ChannelIds"] = Json::array({kMaster});
    c["Created"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    // A new command has no parent, so its own id also serves as correlation and causation id. It
    // is separate from the signal id above.
    c["MessageId"] = id;
    c["CorrelationId"] = id;
    c["CausationId"] = id;
    c["TenantId"] = "corvane";
    c["AccountId"] = kAccount;
    c["UserId"] = "";
    c["DeviceId"] = device.toStdString();
    c["Application"] = 0;
    c["Active"] = true;
    c["MessageType"] = 0;
    // The device and account are repeated here in nested form and have to match the flat fields
    // above.
    c["DeviceIdentity"] =
        Json{{"DeviceId", device.toStdString()}, {"Account", Json{{"AccountId", kAccount}, {"TenantId", "corvane"}}}};
    return corvane::platform::jsonBytes(c);
}

// One signed-in client: its hub link, message handler and coordinator.
struct Client {
    // The handler's initializer calls port(), which reads deviceId, so deviceId has to be set by
    // then. The initializers run in the order the members are declared, not in the order written
    // here.
    Client(const QUrl& hub, std::shared_ptr<corvane::platform::NetTimeClient> http, QString device)
        : deviceId(std::move(device)),
          service(health, http, hub, nullptr, [](const QString&) {}),
          handler(
              service, port(), coordinator, nullptr, [](const QString&) {}, [](const QString&) {}) {}
    // The callbacks capture a copy of the device id and otherwise use constants, so they hold no
    // pointer back to the Client.
    HubSessionPort port() const {
        HubSessionPort p;
        const QString device = deviceId;
        p.deviceId = [device] { return device; };
        p.accountId = [] { return QString::fromLatin1(kAccount); };
        p.selection = [] { return QStringList{QString::fromLatin1(kMaster)}; };
        return p;
    }
    // The order of these members matters: health comes before the service that is given it, and
    // the coordinator and service come before the handler that is given both. Destruction runs the
    // other way, so the handler goes first.
    QString deviceId;
    ReconnectHealth health;
    DeliveryCoordinator coordinator;
    HubConnectionService service;
    HubMessageHandler handler;
};

// The three parts add up to totalNs because each starts where the last one ended. With start 100,
// recorded 400, received 900 and delivered 1000, they are 300, 500 and 100, and the total is 900.
struct Sample {
    qint64 postNs, backendNs, clientNs, totalNs;
};

// Readings of one shared clock, overwritten by every new event. They describe a single page only
// because sendPages waits for each delivery before it posts the next.
struct Marks {
    qint64 recorded = 0;  // the backend holds the request
    qint64 received = 0;  // the receiving client holds the hub message
    qint64 delivered = 0;
    QString deliveredId;
};

// prepareSession has to come first, as its result is the account passed to connect. The strings
// are taken by value so that the coroutine keeps its own copies while suspended; the client is a
// reference and must outlive the task.
QCoro::Task<void> connectClient(Client& client, QString token, QString email) {
    const QString account = client.service.prepareSession(client.deviceId, QString(), token);
    co_await client.service.connect(client.deviceId, email, account);
}

// Posts the pages strictly one after another and adds a sample for each one delivered. The
// reference parameters stay valid across the suspensions because the caller blocks in waitFor
// until the task ends.
QCoro::Task<void> sendPages(corvane::platform::NetTimeClient& http, QUrl command, QString token, QString sender,
                            Client& receiver, Marks& marks, QElapsedTimer& clock, int pages,
                            std::vector<Sample>& samples) {
    for (int i = 0; i < pages; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray body = broadcast(id, sender);
        // Taken after the body is built, so making the ids and the JSON is not counted in the post
        // time.
        const qint64 start = clock.nsecsElapsed();
        corvane::platform::JsonAnswer answer = co_await corvane::platform::postJson(http, command, body, token, 10s);
        // A failed post adds no sample, so the "pages" counter can end below the number asked for.
        // After a successful one the id is tested before any waiting, because the page may already
        // have been delivered while the answer was awaited.
        if (!answer.success()) continue;
        while (marks.deliveredId != id) co_await qCoro(&receiver.coordinator, &DeliveryCoordinator::pages);
        samples.push_back({marks.recorded - start, marks.received - marks.recorded, marks.delivered - marks.received,
                           marks.delivered - start});
    }
}

// Takes the values by copy so that sorting leaves the caller's order alone, then picks the nearest
// rank. For 1000 values and p = 0.99, 0.99 * 999 + 0.5 is 989.51, which gives index 989. An empty
// list gives 0, and dividing by 1e6 turns nanoseconds into milliseconds.
double percentileMs(std::vector<qint64> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[std::min(index, values.size() - 1)]) / 1e6;
}

void BM_HubPageToSecondClient(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    corvane::backend::BackendSettings settings;
    settings.tokenSecret = "bench-secret";
    corvane::backend::LocalBackend backend(settings);
    QString error;
    // The seed is loaded before the backend starts, and a failed load skips the start. Both calls
    // report through the same string, so the message belongs to whichever one failed.
    if (!backend.loadSeed(seed(), &error) || !backend.start(&error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const QUrl hub(backend.baseUrl() + QStringLiteral("/messagehub"));
    auto netTime = std::make_shared<corvane::platform::NetTime>();
    auto http = std::make_shared<corvane::platform::NetTimeClient>(netTime);
    const QString senderToken = backend.issueAccessToken(kSender, kAccount);
    const QString receiverToken = backend.issueAccessToken(kReceiver, kAccount);
    Client sender(hub, http, QStringLiteral("bench-sender"));
    Client receiver(hub, http, QStringLiteral("bench-receiver"));
    // waitFor runs the event loop until the task is done, so both connection attempts have ended
    // before the clock starts and the first page is posted.
    QCoro::waitFor(connectClient(sender, senderToken, kSender));
    QCoro::waitFor(connectClient(receiver, receiverToken, kReceiver));

    QElapsedTimer clock;
    clock.start();
    Marks marks;
    QObject::connect(&backend, &corvane::backend::LocalBackend::requestRecorded,
                     [&](const corvane::backend::RecordedRequest& r) {
                         // Other requests raise this signal too if they are recorded, so the path
                         // test keeps them from overwriting the mark.
                         if (r.path == u"/command") marks.recorded = clock.nsecsElapsed();
                     });
    QObject::connect(&receiver.service, &HubConnectionService::receiveMessage,
                     [&](const Json&) { marks.received = clock.nsecsElapsed(); });
    // Connected before sendPages first awaits the same signal. Qt calls slots in connection order,
    // so the id is already stored when the waiting loop wakes and tests it.
    QObject::connect(&receiver.coordinator, &DeliveryCoordinator::pages,
                     [&](const corvane::models::NotifySignalBroadcasted& page) {
                         marks.delivered = clock.nsecsElapsed();
                         marks.deliveredId = page.signalId();
                     });

    std::vector<Sample> samples;
    const QUrl command(backend.baseUrl() + QStringLiteral("/command"));
    for (auto _ : state) {
        // Only the last iteration's samples reach the counters below.
        samples.clear();
        QCoro::waitFor(sendPages(*http, command, senderToken, sender.deviceId, receiver, marks, clock, pages, samples));
    }
    // Each part is ranked on its own, so the p50 values of the parts come from different pages and
    // need not add up to the total's p50.
    std::vector<qint64> total, post, back, client;
    for (const Sample& s : samples) {
        total.push_back(s.totalNs);
        post.push_back(s.postNs);
        back.push_back(s.backendNs);
        client.push_back(s.clientNs);
    }
    state.counters["pages"] = static_cast<double>(samples.size());
    state.counters["p50_ms"] = percentileMs(total, 0.50);
    state.counters["p99_ms"] = percentileMs(total, 0.99);
    state.counters["post_p50_ms"] = percentileMs(post, 0.50);
    state.counters["backend_p50_ms"] = percentileMs(back, 0.50);
    state.counters["backend_p99_ms"] = percentileMs(back, 0.99);
    state.counters["client_p50_ms"] = percentileMs(client, 0.50);
    state.counters["client_p99_ms"] = percentileMs(client, 0.99);
    // Both links are closed while the backend, a local of this function, is still alive to answer.
    QCoro::waitFor(sender.service.disconnect());
    QCoro::waitFor(receiver.service.disconnect());
}
// One iteration sends all 1000 pages, so the time printed is for the whole batch; the figures per
// page are in the counters.
BENCHMARK(BM_HubPageToSecondClient)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
