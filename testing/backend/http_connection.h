// One client connection of the HTTP server, in HTTP mode: reads a request head and body
// within the server's limits, hands the request to the server and writes its answer a piece at
// a time as the client reads it.
#pragma once

#include "backend/body_pace.h"
#include "backend/http_server.h"

#include <QDeadlineTimer>

class QSocketNotifier;
class QTimer;

namespace corvane::backend {

class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, HttpServer* server);
    ~HttpConnection() override;
    void answer(const HttpResponse& response);
    void abort();
    bool isClosed() const { return _phase == Phase::closed; }
    // Reading a request head (none yet, or not yet whole) with nothing left to send: it holds
    // a slot without a request the backend could answer, so it may be closed to make room.
    bool isResting() const;
    // Which resting connection goes first: one that never completed a request, then the one
    // at rest the longest.
    std::pair<bool, qint64> restOrder() const { return {_answered, _restingSince}; }
    // Closed to make room for a newcomer.
    void evict();
    const QString& address() const { return _address; }
    // The client half-closed or closed its side: no further byte comes from it.
    bool peerEnded() const;
    // Its request, read whole, waits to be taken up (see HttpServer::takeUp).
    bool isWaitingToBeTakenUp() const { return _phase == Phase::queued; }
    // Hands the request waiting to the server's handler.
    void takeUp();
    // The answer of a request whose client ended its side before it was taken up.
    static QString notAppliedReason();

    // An answer is handed to the socket this much at a time, as the client reads.
    static constexpr qint64 answerPieceBytes = 64 * 1024;
    // What the kernel may hold of a connection's answers on its way: a client that does not read
    // holds about this much there, the rest waiting here, counted to its caller. Ample for a
    // LAN's round trip.
    static constexpr int sendBufferBytes = 256 * 1024;

private:
    enum class Phase { head, body, queued, waiting, sending, draining, closed };
    void process();
    // Answers with the status and closes; `unread` more bytes of the request are dropped
    // first (-1: unknown, until the client is quiet).
    void fail(int status, const QString& reason, qint64 unread = -1);
    void drain();
    void close();
    void onTimeout();
    void onBytesWritten();
    void enterHead();
    void startBody();
    // Reads what has come of the body; false when the request was refused meanwhile.
    bool readBody();
    // The body timer: due when the body falls behind the minimum rate or its whole bound.
    void armBodyTimer();
    BodyPace::Progress bodyProgress() const;
    void releaseBody();
    void onDisconnected();
    // Hands the socket the next pieces of the answer while the client reads.
    void feed();
    // What is left to send of the answers, handed to the socket or not.
    qint64 unsent() const;
    // Tells the server what this connection leaves unread now.
    void accountUnread();
    // The answer of a request taken before the client ended, sent on the copy of the descriptor.
    void sendAfterEnd(QByteArray bytes);
    void writeAfterEnd();
    void endAfterEnd();
    void closeAnswerFd();

    // A head larger than this is refused: no client of ours sends one.
    static constexpr qsizetype maxHeadBytes = 32 * 1024;
    // Answers left unsent beyond this stop the reading of further requests.
    static constexpr qint64 maxUnsentBytes = 4 * 1024 * 1024;

    QTcpSocket* _socket;
    HttpServer* _server;
    QString _address;
    Phase _phase = Phase::head;
    HttpRequest _current;
    HttpCaller _caller;  // of the current request
    qint64 _expected = 0;
    qint64 _granted = 0;       // body bytes the server granted the current request
    qint64 _bodyStarted = 0;   // monotonic ms
    qint64 _bodyLastByte = 0;  // monotonic ms
    bool _closeAfter = false;
    bool _headStarted = false;
    bool _answered = false;    // answered a request already: kept alive
    bool _counted = true;      // still counted by the server
    qint64 _restingSince = 0;  // when it last began waiting for a request (monotonic ms)
    qint64 _drainLeft = 0;
    QDeadlineTimer _drainUntil;
    QTimer* _timer;
    // The answer's body not yet handed to the socket (shared with whoever else holds it).
    QByteArray _outBody;
    qsizetype _outOffset = 0;
    QString _unreadCaller;   // whom the unread answer is counted to
    qint64 _unreadHeld = 0;  // what the server counts this connection to leave unread
    // A copy of the socket's descriptor while a request is answered: Qt closes its own when it
    // reads the end of the stream, and the answer of a request already taken must still go.
    int _answerFd = -1;
    bool _socketGone = false;  // Qt closed its side while a request was answered
    QByteArray _afterEnd;
    qsizetype _afterEndSent = 0;
    QSocketNotifier* _afterEndNotifier = nullptr;
};

}  // namespace corvane::backend
