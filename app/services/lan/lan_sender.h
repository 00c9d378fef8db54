#pragma once

// One outbound connection to a peer: it read the peer's challenge and now only
// writes frames sealed for it. Owns its socket.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <optional>

namespace corvane::services {

class LanSender final : public QObject {
    Q_OBJECT

public:
    LanSender(QString address, QTcpSocket* socket, QByteArray challenge, QObject* parent = nullptr);

    const QString& address() const { return _address; }
    QTcpSocket* socket() const { return _socket; }
    const QByteArray& challenge() const { return _challenge; }
    qint64 counter() const { return _counter; }
    // Raises the counter before a frame; `undoCounter` takes back one not written.
    qint64 nextCounter() { return ++_counter; }
    void undoCounter() { --_counter; }

    // Writes the length prefix and the frame; answers the error, or nothing when
    // written. More than `maxUnsent` bytes waiting means the peer stopped reading.
    std::optional<QString> writeFrame(const QByteArray& frame, qint64 maxUnsent);

    // Flushes, then closes and frees the socket and this sender later.
    void close();
    // Ends the connection at once, without flushing.
    void abort();

signals:
    // The socket ended or failed.
    void ended();

private:
    QString _address;
    QTcpSocket* _socket;
    QByteArray _challenge;
    qint64 _counter = 0;
    bool _closing = false;
};

}  // namespace corvane::services
