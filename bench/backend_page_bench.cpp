// The local backend's cost of one page against the number of pages it already
// stores, with and without a state file, and against the activity it stores; of a
// channel rename against the boards it stores; of a page behind the heaviest answers; and
// the time a page takes to reach another device while a client uploads and asks for the
// statistics in a loop, or while slow readers ask for large histories. Pages per channel are bounded, the duplicate
// check is indexed, and a page or a setup change is appended to the state file alone, so the time per command must stay
// flat as what is stored grows.

#ifdef CORVANE_BENCH_WITH_BACKEND

#include "backend/local_backend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using corvane::backend::Account;
using corvane::backend::ActivityEvent;
using corvane::backend::ActivityLimits;
using corvane::backend::BackendSettings;
using corvane::backend::HttpRequest;
using corvane::backend::Json;
using corvane::backend::Layout;
using corvane::backend::LocalBackend;
using corvane::backend::parseJson;
using corvane::backend::Signal;

constexpr const char* kAccount = "aaaaaaaa-0000-4000-8000-00000000000a";
constexpr const char* kOwner = "owner@bench.test";
constexpr const char* kReader = "reader@bench.test";
const char* const kChannels[] = {"c0000000-0000-4000-8000-0000000000a1", "c0000000-0000-4000-8000-0000000000a2",
                                 "c0000000-0000-4000-8000-0000000000a3", "c0000000-0000-4000-8000-0000000000a5"};

Json seed() {
    Json channels = Json::array();
    int type = 1;
    for (const char* id : kChannels) {
        channels.push_back(Json{{"ChannelId", id}, {"Name", id}, {"Type", type}, {"Active", true}});
        type = type == 3 ? 5 : type + 1;
    }
    return Json{{"logins", Json::array({Json{{"email", kOwner}, {"password", "bench"}},
                                        Json{{"email", kReader}, {"password", "bench"}}})},
                {"accounts", Json::array({Json{{"accountUid", kAccount},
                                               {"name", "Bench"},
                                               {"members", Json::array({Json{{"email", kOwner}, {"role", "owner"}},
                                                                        Json{{"email", kReader}, {"role", "member"}}})},
                                               {"channels", channels}}})}};
}

// The seeded account's backend, keeping its state file in `stateDir` when one is given.
std::unique_ptr<LocalBackend> seededBackend(benchmark::State& state, const QTemporaryDir* stateDir) {
    BackendSettings settings;
    settings.tokenSecret = "bench-secret";
    if (stateDir) settings.statePath = stateDir->filePath(QStringLiteral("state.json"));
    auto backend = std::make_unique<LocalBackend>(settings);
    QString error;
    if (!backend->loadSeed(seed(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return nullptr;
    }
    return backend;
}

// A command as the owner sends it; the body is filled per page.
HttpRequest ownerCommand(LocalBackend& backend) {
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/command");
    request.headers = {{"Authorization", "Bearer " + backend.issueAccessToken(kOwner, kAccount).toLatin1()},
                       {"Content-Type", "application/json"}};
    return request;
}

void BM_BackendPageCost(benchmark::State& state) {
    const int stored = static_cast<int>(state.range(0));
    const bool withStateFile = state.range(1) != 0;
    QTemporaryDir dir;
    const std::unique_ptr<LocalBackend> seeded = seededBackend(state, withStateFile ? &dir : nullptr);
    if (!seeded) return;
    LocalBackend& backend = *seeded;
    Account* account = backend.state().account(QString::fromLatin1(kAccount));
    for (int i = 0; i < stored; ++i) {
        Signal s;
        s.id = QStringLiteral("stored-%1").arg(i);
        s.channels = {QString::fromLatin1(kChannels[i % 4])};
        s.message = QStringLiteral("Doctor · Room %1").arg(i % 9);
        s.createdAt = QDateTime::currentDateTimeUtc();
        account->addPage(s);
    }
    HttpRequest request = ownerCommand(backend);
    int n = 0;
    for (auto _ : state) {
        Json body{{"MessageName", "BroadcastSignal"},
                  {"SignalId", "bench-" + std::to_string(n)},
                  {"Message", "Doctor · Room 2"},
                  {"ChannelIds", Json::array({kChannels[n % 4]})},
                  {"AccountId", kAccount},
                  {"DeviceId", "bench-device"}};
        ++n;
        request.body = QByteArray::fromStdString(body.dump());
        const auto answer = backend.serve(request);
        if (answer.status != 200) {
            state.SkipWithError("page refused");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
    state.counters["stored"] = static_cast<double>(stored);
    state.counters["kept"] = static_cast<double>(account->pages.size());
}
BENCHMARK(BM_BackendPageCost)->ArgsProduct({{50, 5000, 40000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A page with the state file, its write included, against the activity the account already
// stores (the application uploads up to 200 events every 300 s): the page is appended to the
// file, so the time stays flat as the activity grows.
void BM_BackendPagePostWithActivity(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::unique_ptr<LocalBackend> seeded = seededBackend(state, &dir);
    if (!seeded) return;
    LocalBackend& backend = *seeded;
    Account* account = backend.state().account(QString::fromLatin1(kAccount));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < events; ++i) {
        const Json e{{"id", "event-" + std::to_string(i)},
                     {"t", now - i * 1000},
                     {"off", 60},
                     {"ch", kChannels[1]},
                     {"who", "Dr. Lee"},
                     {"what", "Exam"},
                     {"where", "Op 2"},
                     {"typed", false},
                     {"ack", now - i * 1000 + 30000}};
        // Four computers upload, as in an office: one alone keeps at most half the account's.
        account->activity.add(*ActivityEvent::fromJson(e, QStringLiteral("bench-device-%1").arg(i % 4)),
                              ActivityLimits{}, now);
    }
    HttpRequest request = ownerCommand(backend);
    int n = 0;
    const auto post = [&] {
        Json body{{"MessageName", "BroadcastSignal"},
                  {"SignalId", "bench-" + std::to_string(n++)},
                  {"Message", "Doctor · Room 2"},
                  {"ChannelIds", Json::array({kChannels[1]})},
                  {"AccountId", kAccount},
                  {"DeviceId", "bench-device"}};
        request.body = QByteArray::fromStdString(body.dump());
        const auto answer = backend.serve(request);
        // The write the answer waits for runs on the next turn of the event loop.
        QCoreApplication::processEvents();
        return answer.status == 200;
    };
    // The first change writes the whole file; the pages after it are what is measured.
    post();
    for (auto _ : state) {
        if (!post()) {
            state.SkipWithError("page refused");
            break;
        }
    }
    state.counters["events"] = static_cast<double>(account->activity.size());
    state.counters["bytesPerPage"] =
        benchmark::Counter(static_cast<double>(backend.stateBytesWritten()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BackendPagePostWithActivity)->Arg(0)->Arg(20000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A channel rename, with and without the state file (its write included), against the
// boards the account stores, 180 KiB each: 20 come close to the 4 MiB a member may fill; 200
// go far past it, as an older state file may hold. The rename records the channel alone, so the
// time and the bytes written stay flat.
void BM_BackendChannelRename(benchmark::State& state) {
    const int boards = static_cast<int>(state.range(0));
    const bool withStateFile = state.range(1) != 0;
    QTemporaryDir dir;
    const std::unique_ptr<LocalBackend> seeded = seededBackend(state, withStateFile ? &dir : nullptr);
    if (!seeded) return;
    LocalBackend& backend = *seeded;
    Account* account = backend.state().account(QString::fromLatin1(kAccount));
    for (int i = 0; i < boards; ++i) {
        Layout board;
        board.id = QStringLiteral("board-%1").arg(i);
        board.name = QStringLiteral("Board %1").arg(i);
        Json items = Json::array();
        for (int b = 0; b < 1400; ++b)
            items.push_back(Json{{"Value", std::string(80, 'b')}, {"SortOrder", b}, {"Sound", "none"}, {"Tag", ""}});
        board.itemSets = Json::array({Json{{"Name", "Who"}, {"Items", items}}});
        board.measure();
        account->layouts << board;
    }
    HttpRequest request = ownerCommand(backend);
    int n = 0;
    const auto rename = [&] {
        Json body{{"MessageName", "RenameChannel"},
                  {"ChannelId", kChannels[3]},
                  {"NewChannelName", "Room " + std::to_string(n++)},
                  {"AccountId", kAccount},
                  {"DeviceId", "bench-device"}};
        request.body = QByteArray::fromStdString(body.dump());
        const auto answer = backend.serve(request);
        QCoreApplication::processEvents();
        return answer.status == 200;
    };
    // The first change of a new state file writes the whole state; the renames after it are measured.
    rename();
    backend.flushState();
    const qint64 writtenBefore = backend.stateBytesWritten();
    for (auto _ : state) {
        if (!rename()) {
            state.SkipWithError("rename refused");
            break;
        }
    }
    state.counters["boards"] = static_cast<double>(boards);
    state.counters["boardMiB"] = static_cast<double>(account->layoutBytes()) / (1024.0 * 1024.0);
    state.counters["bytesPerRename"] = benchmark::Counter(
        static_cast<double>(backend.stateBytesWritten() - writtenBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BackendChannelRename)->ArgsProduct({{0, 20, 200}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The heaviest answers at their bounds: 200 boards filling the 4 MiB the boards may take,
// and 50,000 activity events over 60 days (the 30-day statistics read them all).
void fillToTheBounds(Account& account) {
    for (int i = 0; i < 200; ++i) {
        Layout board;
        board.id = QStringLiteral("board-%1").arg(i);
        board.name = QStringLiteral("Board %1").arg(i);
        Json items = Json::array();
        for (int b = 0; b < 200; ++b)
            items.push_back(Json{{"Value", std::string(60, 'b')}, {"SortOrder", b}, {"Sound", "none"}, {"Tag", ""}});
        board.itemSets = Json::array({Json{{"Name", "Who"}, {"Items", items}}});
        board.measure();
        account.layouts << board;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 span = 60LL * 24 * 3600 * 1000 / 50000;
    for (int i = 0; i < 50000; ++i) {
        const Json e{{"id", "event-" + std::to_string(i)},
                     {"t", now - i * span},
                     {"off", 60},
                     {"ch", kChannels[1]},
                     {"who", "Dr. " + std::to_string(i % 80)},
                     {"what", "Exam " + std::to_string(i % 60)},
                     {"where", "Op " + std::to_string(i % 70)},
                     {"typed", i % 3 == 0},
                     {"ack", now - i * span + 30000}};
        account.activity.add(*ActivityEvent::fromJson(e, QStringLiteral("bench-device-%1").arg(i % 4)),
                             ActivityLimits{}, now);
    }
}

HttpRequest boardListRequest(LocalBackend& backend) {
    HttpRequest request = ownerCommand(backend);
    request.path = QStringLiteral("/query");
    request.body = QByteArray::fromStdString(Json{{"MessageName", "QueryLayouts"}, {"AccountId", kAccount}}.dump());
    return request;
}

HttpRequest statisticsRequest(LocalBackend& backend) {
    HttpRequest request = ownerCommand(backend);
    request.method = "GET";
    request.path = QStringLiteral("/v1/account/activity");
    request.target = "/v1/account/activity?days=30&off=60&today=" +
                     QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate).toLatin1();
    request.headers.append(qMakePair(QByteArray("X-Corv-Account"), QByteArray(kAccount)));
    return request;
}

// A page behind one heavy answer, as when one client asks for it in a loop: on the single
// thread the page waits for the whole answer. Arg 0: the page alone; 1: behind the full
// board list; 2: behind the 30-day statistics. Arg 1 of the second pair: an upload (a new
// event) or a board edit before each, so no answer kept whole can be reused.
void BM_BackendPageBehindHeavyAnswer(benchmark::State& state) {
    const int heavy = static_cast<int>(state.range(0));
    const bool changing = state.range(1) != 0;
    const std::unique_ptr<LocalBackend> seeded = seededBackend(state, nullptr);
    if (!seeded) return;
    LocalBackend& backend = *seeded;
    Account* account = backend.state().account(QString::fromLatin1(kAccount));
    fillToTheBounds(*account);
    const HttpRequest heavyRequest = heavy == 1 ? boardListRequest(backend) : statisticsRequest(backend);
    HttpRequest page = ownerCommand(backend);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 answerBytes = 0;
    int n = 0;
    for (auto _ : state) {
        if (changing && heavy == 2)
            account->activity.add(
                *ActivityEvent::fromJson(Json{{"id", "new-" + std::to_string(n)}, {"t", now}, {"typed", false}},
                                         QStringLiteral("bench-device-0")),
                ActivityLimits{}, now);
        if (changing && heavy == 1) account->layouts[n % 200].measure();
        if (heavy != 0) {
            const auto answer = backend.serve(heavyRequest);
            if (answer.status != 200) {
                state.SkipWithError("heavy answer refused");
                break;
            }
            answerBytes = answer.body.size();
        }
        page.body = QByteArray::fromStdString(Json{
            {"MessageName", "BroadcastSignal"},
            {"SignalId", "bench-" + std::to_string(n++)},
            {"Message", "Doctor · Room 2"},
            {"ChannelIds", Json::array({kChannels[1]})},
            {"AccountId", kAccount},
            {"DeviceId", "bench-device"}}.dump());
        if (backend.serve(page).status != 200) {
            state.SkipWithError("page refused");
            break;
        }
    }
    state.counters["answerKiB"] = static_cast<double>(answerBytes) / 1024.0;
}
BENCHMARK(BM_BackendPageBehindHeavyAnswer)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond);

// One keep-alive HTTP/1.1 connection written by hand: a request goes out once the answer
// before it arrived, as the application's clients do, and nothing else runs on its behalf.
class BenchHttpLink {
public:
    using Answered = std::function<void(int status, const QByteArray& body)>;
    bool open(quint16 port) {
        _socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        QObject::connect(&_socket, &QTcpSocket::readyRead, [this] { read(); });
        return _socket.waitForConnected(5000);
    }
    void send(const QByteArray& method, const QByteArray& target, const QString& token, const QByteArray& body,
              Answered answered) {
        _answered = std::move(answered);
        QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                          token.toLatin1() + "\r\nX-Corv-Account: " + kAccount + "\r\n";
        if (!body.isEmpty())
            head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        _socket.write(head + "\r\n" + body);
    }

private:
    void read() {
        _inbox += _socket.readAll();
        while (true) {
            const qsizetype headEnd = _inbox.indexOf("\r\n\r\n");
            if (headEnd < 0) return;
            const QByteArray head = _inbox.left(headEnd).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            if (_inbox.size() < headEnd + 4 + length) return;
            const int status = _inbox.mid(9, 3).toInt();
            const QByteArray body = _inbox.mid(headEnd + 4, length);
            _inbox.remove(0, headEnd + 4 + length);
            if (Answered answered = std::exchange(_answered, nullptr)) answered(status, body);
        }
    }

    QTcpSocket _socket;
    QByteArray _inbox;
    Answered _answered;
};

// Runs the event loop until `done` or the time is up; whether it was done.
bool spinUntil(const std::function<bool()>& done, int ms) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(ms);
    while (!done() && deadline.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

double percentileMs(std::vector<qint64> ns, double p) {
    if (ns.empty()) return 0;
    std::sort(ns.begin(), ns.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(ns.size() - 1) + 0.5);
    return static_cast<double>(ns[std::min(index, ns.size() - 1)]) / 1e6;
}

// A device's hub connection: each text pushed after the handshake goes to `heard`.
class BenchHubLink {
public:
    // Null when connected, else why not.
    const char* open(LocalBackend& backend, const QString& token) {
        BenchHttpLink negotiation;
        if (!negotiation.open(backend.port())) return "no connection";
        const QByteArray identity = QUrl::toPercentEncoding(QString::fromLatin1(
            QByteArray::fromStdString(Json{{"Account", kAccount}, {"DeviceId", "bench-receiver"}}.dump()).toBase64()));
        QString connectionToken;
        bool negotiated = false;
        negotiation.send("POST", "/messagehub/negotiate?access_token=" + token.toLatin1() + "&identity=" + identity,
                         token, "{}", [&](int status, const QByteArray& body) {
                             if (const auto j = parseJson(body); status == 200 && j)
                                 connectionToken = corvane::backend::textOf(*j, "connectionToken");
                             negotiated = true;
                         });
        if (!spinUntil([&] { return negotiated; }, 10000) || connectionToken.isEmpty()) return "no negotiation";
        QObject::connect(&_socket, &QWebSocket::connected, [this] {
            _socket.sendTextMessage(QStringLiteral("{\"protocol\":\"json\",\"version\":1}\x1e"));
        });
        QObject::connect(&_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            if (!_handshaken) {
                _handshaken = text.startsWith(QStringLiteral("{}"));
                return;
            }
            if (heard) heard(text);
        });
        _socket.open(QUrl(backend.baseUrl().replace(QStringLiteral("http://"), QStringLiteral("ws://")) +
                          QStringLiteral("/messagehub?id=%1&access_token=%2").arg(connectionToken, token)));
        return spinUntil([this] { return _handshaken; }, 10000) ? nullptr : "no hub connection";
    }
    std::function<void(const QString&)> heard;

private:
    QWebSocket _socket;
    bool _handshaken = false;
};

// Pages from one device, each until its push reaches the hub link. A page is due 0 to 9 ms after
// the push before it (a fixed sequence), so pages meet whatever else runs at every point, and
// is timed from when it was due: the clients share the backend's thread, so a page held up
// behind other work leaves late, where a device of its own would have sent it on time.
class BenchPagePusher {
public:
    BenchPagePusher(BenchHubLink& hub, BenchHttpLink& sender, QString token, int pages)
        : _sender(sender), _token(std::move(token)), _pages(pages) {
        _clock.start();
        hub.heard = [this](const QString& text) {
            if (_awaited.isEmpty() || !text.contains(_awaited)) return;
            samples.push_back(_clock.nsecsElapsed() - _postedAt);
            _awaited.clear();
            next();
        };
    }
    void start() {
        samples.clear();
        done = false;
        next();
    }
    std::vector<qint64> samples;  // ns from due to push
    bool done = false;
    bool refused = false;
    // Called after each page's push, before the next page.
    std::function<void()> afterEach;

private:
    void next() {
        if (afterEach && !samples.empty()) afterEach();
        if (static_cast<int>(samples.size()) >= _pages) {
            done = true;
            return;
        }
        const int pause = static_cast<int>(_pauses() % 10);
        const qint64 due = _clock.nsecsElapsed() + pause * 1000000LL;
        QTimer::singleShot(pause, Qt::PreciseTimer, [this, due] {
            _awaited = QStringLiteral("bench-page-%1-").arg(_n++);
            const Json body{{"MessageName", "BroadcastSignal"},
                            {"SignalId", _awaited.toStdString()},
                            {"Message", "Doctor · Room 2"},
                            {"ChannelIds", Json::array({kChannels[1]})},
                            {"AccountId", kAccount},
                            {"DeviceId", "bench-sender"}};
            _postedAt = due;
            _sender.send("POST", "/command", _token, QByteArray::fromStdString(body.dump()),
                         [this](int status, const QByteArray&) {
                             if (status != 200) done = refused = true;
                         });
        });
    }
    BenchHttpLink& _sender;
    QString _token;
    int _pages;
    QElapsedTimer _clock;
    std::minstd_rand _pauses{7};
    int _n = 0;
    QString _awaited;
    qint64 _postedAt = 0;
};

// What both push benchmarks start from: the seeded backend, started and then `prepare`d, the
// owner's token, the receiving device's hub link and the sending device's connection. Null,
// with the benchmark skipped and why, when any of it fails.
struct BenchPushRoad {
    std::unique_ptr<LocalBackend> backend;
    QString token;
    BenchHubLink hub;
    BenchHttpLink sender;
};

std::unique_ptr<BenchPushRoad> pushRoad(benchmark::State& state, const std::function<void(LocalBackend&)>& prepare) {
    auto road = std::make_unique<BenchPushRoad>();
    road->backend = seededBackend(state, nullptr);
    if (!road->backend) return nullptr;
    LocalBackend& backend = *road->backend;
    QString error;
    if (!backend.start(&error)) {
        state.SkipWithError(error.toStdString().c_str());
        return nullptr;
    }
    prepare(backend);
    road->token = backend.issueAccessToken(kOwner, kAccount);
    if (const char* why = road->hub.open(backend, road->token)) {
        state.SkipWithError(why);
        return nullptr;
    }
    if (!road->sender.open(backend.port())) {
        state.SkipWithError("no connection");
        return nullptr;
    }
    return road;
}

// A page from one device until its push reaches another, over loopback, while a third client
// of the office uploads one activity event and then asks for the 30-day statistics, again
// and again (50,000 events over 60 days, as above). The backend has one thread: a page that
// arrives while it counts waits. Arg 0: no such client; 1: that client.
void BM_BackendPagePushBehindUploadAndStatistics(benchmark::State& state) {
    const bool loop = state.range(0) != 0;
    // How many periods the statistics client asks for in turn (the screen offers several).
    const int periods = static_cast<int>(state.range(1));
    constexpr int pages = 200;
    const std::unique_ptr<BenchPushRoad> road = pushRoad(
        state, [](LocalBackend& backend) { fillToTheBounds(*backend.state().account(QString::fromLatin1(kAccount))); });
    if (!road) return;
    const QString& token = road->token;
    const QByteArray today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate).toLatin1();

    // The client that uploads an event and then asks for the statistics, until the pages are done.
    BenchHttpLink heavy;
    if (!heavy.open(road->backend->port())) {
        state.SkipWithError("no connection");
        return;
    }
    bool stopping = false;
    int rounds = 0;
    std::function<void()> upload;
    const auto statistics = [&] {
        static constexpr int kDays[] = {30, 7, 1, 90, 14, 365};
        const int days = kDays[rounds % std::clamp(periods, 1, 6)];
        heavy.send("GET", "/v1/account/activity?days=" + QByteArray::number(days) + "&off=60&today=" + today, token, {},
                   [&](int status, const QByteArray&) {
                       if (status != 200) stopping = true;
                       ++rounds;
                       if (!stopping) upload();
                   });
    };
    upload = [&] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const Json event{{"id", "upload-" + std::to_string(rounds)},
                         {"t", now},
                         {"off", 60},
                         {"ch", kChannels[1]},
                         {"who", "Dr. " + std::to_string(rounds % 80)},
                         {"what", "Exam " + std::to_string(rounds % 60)},
                         {"where", "Op " + std::to_string(rounds % 70)},
                         {"typed", false},
                         {"ack", now + 30000}};
        const Json body{{"deviceHash", std::string(64, 'a')}, {"events", Json::array({event})}};
        heavy.send("POST", "/v1/device/activity", token, QByteArray::fromStdString(body.dump()),
                   [&](int status, const QByteArray&) {
                       if (status != 200) stopping = true;
                       if (!stopping) statistics();
                   });
    };

    BenchPagePusher pusher(road->hub, road->sender, token, pages);
    for (auto _ : state) {
        stopping = false;
        rounds = 0;
        if (loop) upload();
        pusher.start();
        spinUntil([&] { return pusher.done; }, 600000);
        stopping = true;
    }
    if (static_cast<int>(pusher.samples.size()) < pages) state.SkipWithError("pages missing");
    state.counters["pages"] = static_cast<double>(pusher.samples.size());
    state.counters["push_p50_ms"] = percentileMs(pusher.samples, 0.50);
    state.counters["push_p90_ms"] = percentileMs(pusher.samples, 0.90);
    state.counters["push_max_ms"] = percentileMs(pusher.samples, 1.0);
    state.counters["statisticsRounds"] = rounds;
    // The heavy client's last request is answered before the backend goes.
    spinUntil([&] { return false; }, 200);
}
BENCHMARK(BM_BackendPagePushBehindUploadAndStatistics)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 6})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A connection that asks for a large history several times over at once and then reads slowly:
// at most `bytes` a tick from a receive buffer kept small, as over a congested link.
class BenchSlowReader {
public:
    ~BenchSlowReader() {
        if (_fd >= 0) ::close(_fd);
    }
    bool open(quint16 port, const QByteArray& ask, int asks) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in server = {};
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(port);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) return false;
        ::fcntl(_fd, F_SETFL, ::fcntl(_fd, F_GETFL) | O_NONBLOCK);
        const QByteArray all = ask.repeated(asks);
        return ::send(_fd, all.constData(), static_cast<size_t>(all.size()), MSG_NOSIGNAL) == all.size();
    }
    void tick(qint64 bytes) {
        char buffer[4096];
        while (bytes > 0) {
            const auto got = ::recv(_fd, buffer, static_cast<size_t>(std::min<qint64>(bytes, sizeof buffer)), 0);
            if (got <= 0) return;
            bytes -= got;
        }
    }

private:
    int _fd = -1;
};

// A page from one device until its push reaches another, and a sign-in after every tenth page,
// while connections of another login ask for the longest history (4 MiB) eight times each and
// read 64 KiB every 50 ms. Arg: how many such connections. Goal: the push's 99th percentile
// within 5 times its figure without them. Counters: the pushes' and sign-ins' percentiles, the
// large answers built, the process's CPU time over the run (the readers' reading included).
void BM_BackendPushBesideSlowReaders(benchmark::State& state) {
    const int readers = static_cast<int>(state.range(0));
    constexpr int pages = 400;
    const std::unique_ptr<BenchPushRoad> road = pushRoad(state, [](LocalBackend& backend) {
        Account* account = backend.state().account(QString::fromLatin1(kAccount));
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int i = 0; i < 100; ++i) {
            Signal s;
            s.id = QStringLiteral("history-%1").arg(i);
            s.channels = {QString::fromLatin1(kChannels[2])};
            s.message = QString(48 * 1024, u'h');
            s.createdAt = start.addSecs(i);
            account->addPage(s);
        }
    });
    if (!road) return;
    LocalBackend& backend = *road->backend;
    const QString readerToken = backend.issueAccessToken(kReader, kAccount);
    const QByteArray askBody = QByteArray::fromStdString(Json{
        {"MessageName", "QuerySignalList"},
        {"AccountId", kAccount},
        {"ChannelId", kChannels[2]},
        {"NumberOfLastSignals", 100}}.dump());
    const QByteArray ask =
        "POST /query HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + readerToken.toLatin1() +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(askBody.size()) + "\r\n\r\n" +
        askBody;
    std::vector<std::unique_ptr<BenchSlowReader>> slow;
    for (int i = 0; i < readers; ++i) {
        slow.push_back(std::make_unique<BenchSlowReader>());
        if (!slow.back()->open(backend.port(), ask, 8)) {
            state.SkipWithError("no reader connection");
            return;
        }
        // Taken off the listen queue before it fills.
        QCoreApplication::processEvents();
    }
    QTimer reading;
    QObject::connect(&reading, &QTimer::timeout, [&slow] {
        for (auto& reader : slow) reader->tick(64 * 1024);
    });
    reading.start(50);

    BenchHttpLink signIn;
    if (!signIn.open(backend.port())) {
        state.SkipWithError("no connection");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> signIns;
    bool signInRefused = false;
    BenchPagePusher pusher(road->hub, road->sender, road->token, pages);
    pusher.afterEach = [&] {
        if (pusher.samples.size() % 10 != 0) return;
        const qint64 asked = clock.nsecsElapsed();
        const Json body{{"email", kOwner}, {"password", "bench"}, {"refreshable", false}};
        signIn.send("POST", "/v1/login", {}, QByteArray::fromStdString(body.dump()),
                    [&, asked](int status, const QByteArray&) {
                        signInRefused = signInRefused || status != 200;
                        signIns.push_back(clock.nsecsElapsed() - asked);
                    });
    };
    // Every reader's first ask has come in.
    spinUntil([&] { return backend.requestsTo(QStringLiteral("/query")).size() >= readers; }, 60000);
    const int builtBefore = backend.httpServer().largeRequestsTakenUp();
    struct rusage before = {};
    ::getrusage(RUSAGE_SELF, &before);
    const qint64 startedAt = clock.nsecsElapsed();
    for (auto _ : state) {
        pusher.start();
        spinUntil([&] { return pusher.done; }, 600000);
    }
    const qint64 wallNs = clock.nsecsElapsed() - startedAt;
    struct rusage after = {};
    ::getrusage(RUSAGE_SELF, &after);
    const auto cpuMs = [](const struct rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
    };
    if (static_cast<int>(pusher.samples.size()) < pages || pusher.refused || signInRefused)
        state.SkipWithError("pages or sign-ins missing");
    state.counters["pages"] = static_cast<double>(pusher.samples.size());
    state.counters["push_p50_ms"] = percentileMs(pusher.samples, 0.50);
    state.counters["push_p99_ms"] = percentileMs(pusher.samples, 0.99);
    state.counters["push_max_ms"] = percentileMs(pusher.samples, 1.0);
    state.counters["signin_p50_ms"] = percentileMs(signIns, 0.50);
    state.counters["signin_max_ms"] = percentileMs(signIns, 1.0);
    state.counters["large_built"] = backend.httpServer().largeRequestsTakenUp() - builtBefore;
    state.counters["cpu_ms"] = cpuMs(after) - cpuMs(before);
    state.counters["wall_ms"] = static_cast<double>(wallNs) / 1e6;
    reading.stop();
    slow.clear();
    spinUntil([] { return false; }, 200);
}
BENCHMARK(BM_BackendPushBesideSlowReaders)->Arg(0)->Arg(8)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
