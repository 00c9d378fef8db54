#pragma once

// One dial: connect within a time-out, then read the listener's 16-byte challenge
// within the same time-out again. Finishes exactly once, never inside start().

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

namespace corvane::services {

class LanDial final : public QObject {
    Q_OBJECT

public:
    LanDial(QString address, int port, QHostAddress sourceAddress, std::chrono::milliseconds timeout);
    ~LanDial() override;

    void start();
    bool isDone() const { return _done; }
    bool succeeded() const { return _socket && !_challenge.isEmpty(); }
    const QByteArray& challenge() const { return _challenge; }
    // The connected socket, once succeeded; the caller owns it.
    QTcpSocket* takeSocket();
    // Ends the attempt now as failed, so whoever waits for `finished` resumes.
    void abort() { _fail(); }

signals:
    void finished();

private:
    void _fail();
    void _succeed(QByteArray challenge);
    void _onReadable();

    QString _address;
    int _port;
    QHostAddress _source;
    std::chrono::milliseconds _timeout;
    QTcpSocket* _socket = nullptr;
    QTimer _timer;
    QByteArray _held;
    QByteArray _challenge;
    bool _done = false;
};

}  // namespace corvane::services
