// The local backend: API host (hub, "/command", "/query"), account service and
// authentication broker on one address, with the controls tests drive it by.
// Tests start it in-process on 127.0.0.1, port 0; the corvane-backend program wraps it.
#pragma once

#include "backend/account_routes.h"
#include "backend/backend_context.h"
#include "backend/command_handler.h"
#include "backend/http_server.h"
#include "backend/hub.h"
#include "backend/office_state.h"
#include "backend/query_handler.h"
#include "backend/state_file.h"
#include "backend/state_records.h"
#include "backend/token_service.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWebSocket>

#include <limits>

namespace corvane::backend {

struct BackendSettings {
    QHostAddress host = QHostAddress::LocalHost;
    quint16 port = 0;  // 0: any free port
    // The base address clients use; empty: "http://<host>:<port>". Tokens name it as their issuer.
    QString publicBase;
    // Signs the access tokens; empty: a random secret for this run.
    QByteArray tokenSecret;
    qint64 accessTokenTtlSeconds = 7 * 24 * 3600;
    // When set, the password of every login (instead of the seed's demonstration values).
    QString passwordOverride;
    // When set, the state is read from and written to this JSON file.
    QString statePath;
    int pingIntervalMs = 15000;
    int clientTimeoutMs = 30000;
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    // Limits of the HTTP layer: time-outs, open connections, bodies and unread answers.
    HttpLimits httpLimits;
    // The hub connections one device, login or address may hold.
    HubLimits hubLimits;
    // Whether requests are recorded at all, and with their bodies. Bodies are kept
    // only for the tests that read them.
    bool recordRequests = true;
    bool recordBodies = false;
    // The recorder keeps this many latest requests and this many bytes of them, so a
    // backend left running does not keep every request it ever served.
    qsizetype maxRecordedRequests = 4096;
    qsizetype maxRecordedBytes = 8 * 1024 * 1024;
    // What the account service keeps of activity uploads and heartbeats.
    ActivityLimits activityLimits;
    HeartbeatLimits heartbeatLimits;
    SetupLimits setupLimits;
    // The backend's wall clock (epoch ms): when it receives a page and hears from a computer;
    // unset: the system's.
    std::function<qint64()> clock;
};

struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QString path;
    HeaderList headers;
    QByteArray body;  // raw bytes, as sent
    QDateTime receivedAt;
    qint64 elapsedMs = 0;  // since the backend was made (a monotonic clock)

    std::optional<QByteArray> header(const QByteArray& name) const;
    // The body's "MessageName", for commands and queries.
    QString messageName() const;
};

// What a route answers instead of its real answer. Routes are named by path
// ("/command"), optionally narrowed to one command or query ("/command#BroadcastSignal");
// "*" names every request no other rule names.
struct RouteRule {
    int status = 0;     // 0: the real answer
    QByteArray body;    // with `status`; empty: {"error":"forced"}
    int delayMs = 0;    // wait before answering
    bool hang = false;  // never answer
    bool drop = false;  // close the connection without an answer
    int times = -1;     // how many requests it applies to; -1 for all
    bool park = false;  // answer as of now, but send it only at releaseParkedAnswers()
    // Take the request up only at releaseHeldRequests(), as a slow backend would; a
    // request whose client has ended its side by then is answered 400 and never taken up.
    bool hold = false;

    static RouteRule forceStatus(int status, int times = -1, QByteArray body = {}) {
        RouteRule r;
        r.status = status;
        r.times = times;
        r.body = std::move(body);
        return r;
    }
    static RouteRule delayBy(int ms) {
        RouteRule r;
        r.delayMs = ms;
        return r;
    }
    static RouteRule hangUp() {
        RouteRule r;
        r.hang = true;
        return r;
    }
    static RouteRule parkAnswer() {
        RouteRule r;
        r.park = true;
        return r;
    }
    static RouteRule holdRequest() {
        RouteRule r;
        r.hold = true;
        return r;
    }
    static RouteRule dropConnection() {
        RouteRule r;
        r.drop = true;
        return r;
    }
};

class LocalBackend : public QObject {
    Q_OBJECT
public:
    explicit LocalBackend(BackendSettings settings = {}, QObject* parent = nullptr);
    ~LocalBackend() override;

    bool loadSeed(const Json& seed, QString* error);
    bool loadSeedFile(const QString& path, QString* error);
    bool start(QString* error);
    quint16 port() const;
    QString baseUrl() const;

    OfficeState& state() { return _state; }
    TokenService& tokens() { return _tokens; }
    Hub& hub() { return _hub; }
    const AccountRoutes& accountRoutes() const { return _accountRoutes; }
    // A token of any login; with a device id, bound to that device as a sign-in naming it would be.
    QString issueAccessToken(const QString& email, const QString& accountUid,
                             std::optional<qint64> ttlSeconds = std::nullopt, const QString& deviceId = {});

    // Answers a request as the network would, without route rules or the recorder (for benchmarks).
    HttpResponse serve(const HttpRequest& request) { return route(request); }

    // Test controls.
    void setRouteRule(const QString& route, const RouteRule& rule);
    void clearRouteRules();
    // Sends the answers parked by a park rule, oldest first; how many there were.
    int releaseParkedAnswers();
    int parkedAnswers() const { return static_cast<int>(_parked.size()); }
    // Takes up the requests a hold rule kept, oldest first, at most `most` of them, answering those
    // whose client is still there (one that ended its side gets 400 and is not applied); how many
    // were taken up.
    int releaseHeldRequests(int most = std::numeric_limits<int>::max());
    int heldRequests() const { return static_cast<int>(_heldRequests.size()); }
    // The held requests' methods and paths, with a command's or query's name ("GET /v1/account",
    // "POST /query#QueryLayouts"), oldest first.
    QStringList heldRequestNames() const;
    // A cut device loses its hub connection and cannot negotiate another until let back.
    void setDeviceCut(const QString& deviceId, bool cut);
    void setDateHeader(std::optional<QDateTime> date);
    // The backend's own wall clock: when it receives pages and counts query windows back
    // from. Unset: the system clock.
    void setWallClock(std::function<QDateTime()> clock) {
        _context.clockMs = clock ? std::function<qint64()>([clock] { return clock().toMSecsSinceEpoch(); })
                                 : std::function<qint64()>();
    }
    void setAgeHeader(std::optional<QByteArray> age);

    // The request recorder.
    QList<RecordedRequest> requests() const { return _recorded; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequests();
    void setRecording(bool on);
    void setRecordBodies(bool on);
    qsizetype recordedBytes() const { return _recordedBytes; }

    // The wall clock (epoch ms) device rows are heard from on; the system's by default.
    void setClock(std::function<qint64()> epochMs);
    // Lets go of the device rows not heard from for SetupLimits::forgetUnheardMs, as the backend
    // does at start and every hour; how many went.
    int forgetSilentDevices();

    // Writes pending changes of the state file now.
    void flushState();
    // How often changes were written to the state file before their answers.
    int stateWrites() const { return _stateWrites; }
    // Bytes written to the state file, changes and rewrites together.
    qint64 stateBytesWritten() const { return _stateFile.bytesWritten(); }
    // Open HTTP connections.
    int httpConnectionCount() const { return _server.connectionCount(); }
    // The HTTP layer, for what it holds now (bodies, unread answers, refusals).
    const HttpServer& httpServer() const { return _server; }

signals:
    void requestRecorded(const corvane::backend::RecordedRequest& request);
    void stateWritten();
    void answerParked();
    void requestHeld();

private:
    void onRequest(const HttpRequest& request, const HttpReply& reply);
    void answer(const HttpRequest& request, const HttpReply& reply, const std::optional<RouteRule>& rule);
    HttpResponse route(const HttpRequest& request);
    HttpResponse negotiate(const HttpRequest& request);
    std::optional<RouteRule> takeRule(const HttpRequest& request);
    void record(const HttpRequest& request);
    static qsizetype recordedSize(const RecordedRequest& request);
    std::optional<HttpResponse> checkUpgrade(const HttpRequest& request);
    HttpCaller callerOf(const HttpRequest& head) const;
    // Whether a request's answer may be large or costly: it waits until its caller has room.
    static bool mayAnswerLarge(const HttpRequest& request);
    qint64 standingOf(const Hub::Peer& peer);
    void persist(const Json& record);
    void holdPush(const QString& account, const Json& message);
    void queueWrite();
    void writeState();
    void writeSnapshot();
    void writeAndRelease();
    void applyPasswords(const OfficeState& seed);
    void hubLinked(const QString& connectionId, const QString& account, const QString& deviceId);
    void hubHeard(const QString& connectionId);
    void hubUnlinked(const QString& connectionId);

    BackendSettings _settings;
    OfficeState _state;
    TokenService _tokens;
    HttpServer _server;
    Hub _hub;
    BackendContext _context;
    CommandHandler _commands;
    QueryHandler _queries;
    AccountRoutes _accountRoutes;
    QHash<QString, RouteRule> _rules;
    QSet<QString> _cutDevices;
    QList<RecordedRequest> _recorded;
    qsizetype _recordedBytes = 0;
    QElapsedTimer _clock;
    // Answers held until the state they may reveal is on disk.
    QList<std::pair<HttpReply, HttpResponse>> _held;
    QList<std::pair<HttpReply, HttpResponse>> _parked;
    struct HeldRequest {
        HttpRequest request;
        HttpReply reply;
        RouteRule rule;
    };
    QList<HeldRequest> _heldRequests;
    StateFile _stateFile;
    QList<QByteArray> _pendingRecords;
    QList<std::pair<QString, Json>> _heldPushes;  // by account, sent after the write
    // The hub links open now: their account and device, and how many each device holds.
    QHash<QString, std::pair<QString, QString>> _links;
    QHash<QString, int> _linkedDevices;  // by account and case-folded device id
    QTimer _silenceSweep;
    bool _writeQueued = false;
    bool _snapshotQueued = false;
    int _stateWrites = 0;
};

}  // namespace corvane::backend
