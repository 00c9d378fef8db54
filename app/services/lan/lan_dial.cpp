/*
 * Connects to one listener and waits for its challenge, with the socket signals and a single-shot
 * timer all leading to either _succeed or _fail. Whichever runs first sets _done, which turns the
 * other and any repeat into a no-op, so finished is emitted once. After success the owner checks
 * succeeded() and then calls takeSocket; taking the socket first would make succeeded() false.
 */
#include "services/lan/lan_dial.h"

#include "services/lan/lan_crypto.h"

namespace corvane::services {

LanDial::LanDial(QString address, int port, QHostAddress sourceAddress, std::chrono::milliseconds timeout)
    : _address(std::move(address)), _port(port), _source(std::move(sourceAddress)), _timeout(timeout) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &LanDial::_fail);
}

LanDial::~LanDial() { delete _socket; }

void LanDial::start() {
    _socket = new QTcpSocket(this);
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(_socket, &QTcpSocket::connected, this, [this] {
        // The challenge gets a time-out of its own, started when reading starts.
        _timer.start(_timeout);
        _onReadable();
    });
    connect(_socket, &QTcpSocket::readyRead, this, &LanDial::_onReadable);
    connect(_socket, &QTcpSocket::errorOccurred, this, &LanDial::_fail);
    connect(_socket, &QTcpSocket::disconnected, this, &LanDial::_fail);
    // Covers the connect alone: with 300 ms, a connection made at 250 ms leaves the challenge
    // until 550 ms.
    _timer.start(_timeout);
    const QHostAddress target(_address);
    if (target.isNull() || target.protocol() != QAbstractSocket::IPv4Protocol) {
        // Finish on a later turn, as every other way does.
        QTimer::singleShot(0, this, &LanDial::_fail);
        return;
    }
    // A specific bind address is also the source of our dials, so peers see one address per computer.
    if (!_source.isNull() && _source != QHostAddress(QHostAddress::AnyIPv4) && !_socket->bind(_source, 0)) {
        QTimer::singleShot(0, this, &LanDial::_fail);
        return;
    }
    _socket->connectToHost(target, quint16(_port));
}

void LanDial::_onReadable() {
    if (_done || !_socket || _socket->state() != QAbstractSocket::ConnectedState) return;
    _held.append(_socket->readAll());
    if (_held.size() >= LanCrypto::kChallengeLength) _succeed(_held.left(LanCrypto::kChallengeLength));
}

void LanDial::_succeed(QByteArray challenge) {
    if (_done) return;
    _done = true;
    _timer.stop();
    _challenge = std::move(challenge);
    _held.clear();
    // Bytes arriving from here on stay unread in the socket for its next owner.
    disconnect(_socket, nullptr, this, nullptr);
    emit finished();
}

void LanDial::_fail() {
    if (_done) return;
    _done = true;
    _timer.stop();
    if (_socket) {
        // abort() can emit disconnected, and this may be running inside a socket signal, hence the
        // disconnect first and deleteLater instead of delete.
        disconnect(_socket, nullptr, this, nullptr);
        _socket->abort();
        _socket->deleteLater();
        _socket = nullptr;
    }
    emit finished();
}

QTcpSocket* LanDial::takeSocket() {
    QTcpSocket* socket = _socket;
    _socket = nullptr;
    // Without a parent the socket outlives this dial.
    if (socket) socket->setParent(nullptr);
    return socket;
}

}  // namespace corvane::services
