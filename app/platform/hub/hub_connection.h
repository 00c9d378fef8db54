#pragma once

// A client of the JSON real-time hub protocol over WebSocket: negotiate, the
// WebSocket with the connection id, the handshake, invocations and completions,
// keep-alive pings, the server time-out, close messages and automatic reconnect
// under the application's retry policy. Everything runs on the event loop of the
// thread that made it; reports come as Qt signals.

#include "models/core/json_read.h"
#include "platform/hub/hub_frame_reader.h"
#include "platform/hub/hub_retry_policy.h"
#include "platform/life_token.h"
#include "platform/net_time_client.h"
#include "platform/waiting_callers.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class QWebSocket;

namespace corvane::platform {

class HubConnection final : public QObject {
    Q_OBJECT
public:
    enum class State { disconnected, connecting, connected, reconnecting };

    // Monotonic milliseconds; tests drive the keep-alive and the server time-out with it.
    using Clock = std::function<qint64()>;
    // Called on every connect and reconnect attempt, so each uses the token of that moment.
    using AccessTokenFactory = std::function<QString()>;
    using Handler = std::function<void(const models::Json& arguments)>;

    // A redirecting negotiate (a hosted hub) may hop this often before we give up.
    static constexpr int kMaxNegotiateRedirects = 100;

    struct Options {
        // The hub address; its query (already encoded) follows the access token.
        QUrl url;
        AccessTokenFactory accessTokenFactory;
        // Absent: a lost connection is closed, never reconnected.
        std::shared_ptr<HubRetryPolicy> retryPolicy;
        // A server close without "allowReconnect" reconnects too (a kiosk must not
        // sit disconnected until restart); off, the close is final as the protocol says.
        bool reconnectAfterServerClose = false;
        // A server close whose error this names is final whatever the above says: the
        // server told why no reconnect can succeed (absent: none is).
        std::function<bool(const QString& error)> closeIsFinal;
        // A reconnect attempt refused with an HTTP status this names ends the reconnecting:
        // closed() reports it at once instead of trying again (absent: none does).
        std::function<bool(int status)> refusalIsFinal;
        std::chrono::milliseconds negotiateTimeout{10000};
        std::chrono::milliseconds handshakeTimeout{15000};
        std::chrono::milliseconds keepAliveInterval{15000};
        std::chrono::milliseconds serverTimeout{90000};
        // How often the keep-alive and the server time-out are checked.
        std::chrono::milliseconds livenessTick{1000};
        qsizetype maxMessageBytes = HubFrameReader::kDefaultMaxRecordBytes;
        Clock clock;
    };

    HubConnection(Options options, std::shared_ptr<NetTimeClient> http, QObject* parent = nullptr);
    ~HubConnection() override;

    // The handler of a server method, replacing an earlier one.
    void on(const QString& target, Handler handler);

    // Connects once; fails with HttpStatusException, NetworkFailureException or
    // HubProtocolException. A failed start is not retried.
    QCoro::Task<void> start();
    // Sends a close message when connected, drops the socket, stops reconnecting.
    // Reports closed() without error when the connection was up or reconnecting.
    void stop();

    // A fire-and-forget invocation; false when not connected.
    bool send(const QString& target, const models::Json& arguments);
    // An invocation whose completion is awaited; fails when the server answers an
    // error or the connection goes before the completion.
    QCoro::Task<models::Json> invoke(QString target, models::Json arguments);

    State state() const { return _state; }
    // The negotiated connection id of the current connection.
    QString connectionId() const { return _connectionId; }
    int attempts() const { return _attempts; }
    const Options& options() const { return _options; }

signals:
    // The connection ended for good; empty error when stopped here.
    void closed(const QString& error);
    void reconnecting(const QString& error);
    void reconnected(const QString& connectionId);
    void stateChanged(corvane::platform::HubConnection::State state);

private:
    enum class Mode { initial, reconnect };
    // An awaited start or invocation.
    struct Flight {
        // The result or error is set.
        bool done = false;
        std::exception_ptr error;
        models::Json result;
        // Released on a later turn than the landing.
        WaitingCallers callers;
    };

    void _beginAttempt();
    QCoro::Task<void> _negotiateAndOpen(int attempt, QUrl url, QString token);
    void _openSocket(const QUrl& hub, const QString& token, const QString& connectionId,
                     const QString& connectionToken);
    void _onSocketConnected();
    void _onBytes(const QByteArray& bytes);
    void _onSocketGone();
    void _handleRecord(const QByteArray& record);
    void _dispatchInvocation(const QString& target, const QString& invocationId, const models::Json& arguments);
    void _attemptSucceeded();
    void _attemptFailed(std::exception_ptr error);
    void _connectionLost(const QString& error);
    void _closedByServer(const QString& error);
    void _scheduleRetry();
    void _onLivenessTick();
    void _sendRecord(const QByteArray& record);
    void _teardownSocket(bool sendClose);
    void _failPending(const QString& why);
    void _setState(State state);
    void _finishStart(std::exception_ptr error);
    static void _land(const std::shared_ptr<Flight>& flight);
    QString _redacted(QString text) const;

    Options _options;
    std::shared_ptr<NetTimeClient> _http;
    State _state = State::disconnected;
    Mode _mode = Mode::initial;
    QHash<QString, Handler> _handlers;
    QPointer<QWebSocket> _socket;
    HubFrameReader _reader;
    bool _handshaken = false;
    int _attemptId = 0;
    int _attempts = 0;
    QString _attemptToken;
    QString _connectionId;
    QString _lastError;
    int _retries = 0;
    qint64 _episodeStart = 0;
    qint64 _lastSent = 0;
    qint64 _lastReceived = 0;
    QTimer _handshakeTimer;
    QTimer _livenessTimer;
    QTimer _retryTimer;
    std::shared_ptr<Flight> _startFlight;
    QHash<QString, std::shared_ptr<Flight>> _pending;
    qint64 _nextInvocationId = 0;
    platform::LifeToken _life;
};

}  // namespace corvane::platform
