#include "services/lan/lan_sender.h"

#include "services/lan/lan_frame_reader.h"

namespace corvane::services {

LanSender::LanSender(QString address, QTcpSocket* socket, QByteArray challenge, QObject* parent)
    : QObject(parent), _address(std::move(address)), _socket(socket), _challenge(std::move(challenge)) {
    _socket->setParent(this);
    // The peer never writes after its challenge: anything more is ignored.
    connect(_socket, &QTcpSocket::readyRead, this, [this] { _socket->readAll(); });
    connect(_socket, &QTcpSocket::disconnected, this, [this] {
        if (!_closing) emit ended();
    });
    connect(_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (!_closing) emit ended();
    });
}

std::optional<QString> LanSender::writeFrame(const QByteArray& frame, qint64 maxUnsent) {
    if (_closing || _socket->state() != QAbstractSocket::ConnectedState) return QStringLiteral("connection closed");
    QByteArray bytes = LanFrameReader::lengthPrefix(quint32(frame.size()));
    bytes.append(frame);
    if (_socket->write(bytes) != bytes.size()) return _socket->errorString();
    // Hands the bytes to the system now rather than at the next turn of the event loop.
    _socket->flush();
    if (_socket->bytesToWrite() > maxUnsent)
        return QStringLiteral("peer is not reading (%1 bytes unsent)").arg(_socket->bytesToWrite());
    return std::nullopt;
}

void LanSender::close() {
    if (_closing) return;
    _closing = true;
    _socket->disconnectFromHost();
    deleteLater();
}

void LanSender::abort() {
    if (_closing) return;
    _closing = true;
    _socket->abort();
    deleteLater();
}

}  // namespace corvane::services
