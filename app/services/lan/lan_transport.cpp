/*
 * Carries pages and acknowledgements between peers over TCP, keeping inbound and outbound
 * connections apart. An accepted socket goes through adopt(), which sends it a fresh challenge;
 * its bytes then go to LanConnection::consume() until a close reason, a socket error or dispose()
 * drops it. Outbound connections come from dial(), which discovery reaches through its link, and
 * each stored sender gets frames sealed with its own challenge and counter. Authentication and
 * discovery feed the peer table, and changes are announced through one deferred signal. After
 * dispose() nothing is adopted, read or sent.
 */
#include "services/lan/lan_transport.h"
#include "platform/unawaited_task.h"
#include "services/lan/lan_log.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>

namespace corvane::services {

namespace {

void transportLine(const QString& text) { qCInfo(lcLan).noquote() << text; }

QString transportBracketed(const QStringList& items) {
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString joinedIds(const QList<int>& ids) {
    QStringList parts;
    for (int id : ids) parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

// Plain dotted IPv4 text, also for an IPv4 address seen through an IPv6 socket.
QString addressText(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, while 6 & 5 is 4.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

// Opens no port; nobody can connect until listen() has run.
std::unique_ptr<LanTransport> LanTransport::maybeCreate(Hooks hooks, Options options) {
    return std::unique_ptr<LanTransport>(new LanTransport(std::move(hooks), std::move(options)));
}

// _discoveryLink() copies hooks out of _h, so _h and _options must be initialised before
// _discovery. Members initialise in the order the class declares them, not in the order of this
// list.
LanTransport::LanTransport(Hooks hooks, Options options)
    : _h(std::move(hooks)),
      _options(std::move(options)),
      _discovery(std::make_unique<LanTransportDiscovery>(_discoveryLink(), _options,
                                                         platform::timerSourceOr(_options.timers))) {}

// The lambdas hold a bare this, so the link must not be called once the transport is gone.
LanTransportDiscovery::Link LanTransport::_discoveryLink() {
    LanTransportDiscovery::Link link;
    link.disposed = [this] { return _disposed; };
    link.dial = [this](QString address, std::chrono::milliseconds timeout) {
        return dial(std::move(address), timeout);
    };
    link.keep = [this](const QString& address, LanSender* sender) { _storeSender(address, sender); };
    // Each sighting asks for peersChanged, even one that only refreshes a time. discoveredPeers is
    // emitted at once, and only for a beacon.
    link.heard = [this](const LanPeer& peer, bool fromBeacon) {
        _peerTable.seen(peer);
        _notifyPeersChanged();
        if (fromBeacon) emit discoveredPeers(peer);
    };
    // Addresses with a connection in either direction count as live and are spared, however old
    // their last sighting.
    link.ageOut = [this] {
        if (_peerTable.ageOut(_options.clock(), _liveAddresses())) _notifyPeersChanged();
    };
    link.senderAddresses = [this] {
        QStringList addresses;
        for (const auto& [address, sender] : _senders) addresses.append(address);
        return addresses;
    };
    link.accountIdNow = _h.accountIdNow;
    link.deviceId = _h.deviceId;
    return link;
}

LanTransport::~LanTransport() {
    // Ended first, so a dial() that resumes from here on sees that the transport is gone and
    // leaves its members alone.
    _life.end();
    if (!_disposed) {
        // Closes what dispose would, without waiting: the owner is going away.
        platform::startUnawaited(dispose(), QStringLiteral("[LanTransport] dispose at destruction"));
    }
}

// A second call while listening does nothing. On failure it throws LanBindError and leaves _server
// null, so a later call can try again.
void LanTransport::listen() {
    if (_server) return;
    auto* server = new QTcpServer(this);
    connect(server, &QTcpServer::newConnection, this, &LanTransport::_onAccepted);
    connect(server, &QTcpServer::acceptError, this, [server](QAbstractSocket::SocketError) {
        transportLine(QStringLiteral("[LanTransport] accept error: ") + server->errorString());
    });
    if (!server->listen(_options.bindAddress, quint16(_options.port))) {
        // Copied before the delete, because the server holds the text.
        const QString error = server->errorString();
        delete server;
        throw LanBindError(error.toStdString());
    }
    _server = server;
}

// fillRange() counts in 32-bit words, so the length is divided by four: 16 bytes would be 4 words.
// The length must be a multiple of four, or the last bytes would stay uninitialised.
QByteArray LanTransport::mintChallenge() {
    QByteArray challenge(LanCrypto::kChallengeLength, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(challenge.data()),
                                          LanCrypto::kChallengeLength / int(sizeof(quint32)));
    return challenge;
}

void LanTransport::_onAccepted() {
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied.
    // _server is tested each round because dispose() sets it to null.
    while (_server && _server->hasPendingConnections()) {
        QTcpSocket* socket = _server->nextPendingConnection();
        if (socket) adopt(socket);
    }
}

// Closes unauthenticated connections until one more fits under both limits. With a cap of 4 and 4
// quiet connections, one is closed and the newcomer makes 4 again. Authenticated connections are
// neither counted nor closed.
void LanTransport::_makeRoomFor(const QString& label) {
    // Oldest first: a newcomer is more likely a live peer than one that has said nothing for longest.
    const auto quiet = [](const Inbound& e) { return !e.connection->authenticated(); };
    const auto closeOldest = [&](const std::function<bool(const Inbound&)>& among, int cap) {
        int n = int(std::count_if(_inbound.begin(), _inbound.end(), among));
        // The n > 0 test ends the loop for a cap of zero, where find_if would otherwise run out of
        // matches and its end iterator be dereferenced.
        while (n >= cap && n > 0) {
            // New entries are appended to _inbound, so the first match is the oldest.
            const auto it = std::find_if(_inbound.begin(), _inbound.end(), among);
            const QString oldLabel = it->connection->label();
            ++_closedQuietInbound;
            // A flood would write a line per connection; every power of two is enough.
            if (isPowerOfTwo(_closedQuietInbound))
                transportLine(QStringLiteral("[LanTransport] closing quiet inbound connection from %1: too many "
                                             "connections without a valid frame (closed=%2)")
                                  .arg(oldLabel)
                                  .arg(_closedQuietInbound));
            _drop(it->id);
            --n;
        }
    };
    // The limit per address comes first, so an address that opens too many loses its own quiet
    // connections before the overall limit touches those of others.
    closeOldest([&](const Inbound& e) { return quiet(e) && e.connection->label() == label; },
                _options.maxUnauthenticatedPerAddress);
    closeOldest(quiet, _options.maxUnauthenticatedInbound);
}

// Takes over the socket. The returned pointer is not owning and holds only until _drop() removes
// the entry; after dispose() the socket is aborted and the result is null.
LanConnection* LanTransport::adopt(QTcpSocket* socket) {
    socket->setParent(this);
    const QHostAddress peer = socket->peerAddress();
    const QString label = peer.isNull() ? QStringLiteral("unknown") : addressText(peer);
    if (_disposed) {
        socket->abort();
        socket->deleteLater();
        return nullptr;
    }
    // Runs before the newcomer is in the list, so it can't be chosen for closing itself.
    _makeRoomFor(label);
    // The handlers below capture this id and not a pointer: once the entry is dropped, a late
    // signal finds nothing and does nothing.
    const quint64 id = ++_nextInboundId;
    auto connection = std::make_shared<LanConnection>(socket, mintChallenge(), label);
    connection->onUnknownKey = [this] {
        ++_unknownKeyDrops;
        _notifyPeersChanged();
    };
    connection->onAuthenticated = [this, id] { _onInboundAuthenticated(id); };
    _inbound.push_back({id, connection});
    ++_acceptedCount;
    _notifyPeersChanged();

    if (socket->state() == QAbstractSocket::ConnectedState) {
        // Turns off the delay that gathers small writes, so the short challenge leaves at once.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->write(connection->challenge());
        socket->flush();
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { _onInboundData(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { _drop(id); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, id] { _drop(id); });
    // Bytes that came before readyRead was connected may raise no further signal, so they are read
    // on a later turn, after adopt() has returned. With the socket as context, the call lapses if
    // the socket is deleted first.
    if (socket->bytesAvailable() > 0) QTimer::singleShot(0, socket, [this, id] { _onInboundData(id); });
    return connection.get();
}

// Returns a shared pointer so the caller can keep the connection alive across a drop; null when
// the id is gone.
std::shared_ptr<LanConnection> LanTransport::_find(quint64 id) const {
    for (const auto& entry : _inbound)
        if (entry.id == id) return entry.connection;
    return nullptr;
}

void LanTransport::_onInboundData(quint64 id) {
    // Held here: a delivery callback may drop the connection while it consumes.
    const std::shared_ptr<LanConnection> connection = _find(id);
    if (!connection || _disposed || !connection->socket()) return;
    const QByteArray chunk = connection->socket()->readAll();
    if (chunk.isEmpty()) return;
    LanConnection::Context context;
    // The hooks are asked again for each chunk, so a changed account or selection applies from the
    // next read. An unset hook gives an empty value.
    context.accountId = _h.accountIdNow ? _h.accountIdNow() : QString();
    context.arrivals = _h.arrivals;
    context.emergencyChannelId = _h.emergencyChannelIdNow ? _h.emergencyChannelIdNow() : std::nullopt;
    context.keyFor = _h.keyFor;
    context.selection = _h.selectionNow ? _h.selectionNow() : QSet<QString>();
    // No reason means the connection stays open for more data.
    const std::optional<LanCloseReason> reason = connection->consume(chunk, context);
    if (!reason) return;
    transportLine(QStringLiteral("[LanTransport] closing: ") + toText(*reason));
    if (*reason == LanCloseReason::authenticationFailed) _recordAuthFailure(connection->label());
    _drop(id);
}

void LanTransport::_onInboundAuthenticated(quint64 id) {
    const auto connection = _find(id);
    if (!connection) return;
    const QString label = connection->label();
    // Peers whose address could not be read share this label, so it does not show that two
    // connections come from the same peer.
    if (label != QLatin1String("unknown")) {
        // Only a newcomer that proved a key may push an older connection from its address out.
        std::vector<quint64> older;
        for (const auto& entry : _inbound) {
            // Only entries ahead of this one are older. If 3, 5 and 7 share an address and 5
            // authenticates, 3 is dropped and 7 stays.
            if (entry.id == id) break;
            if (entry.connection->label() == label) older.push_back(entry.id);
        }
        // The ids were gathered first because _drop() erases from _inbound, which would break a
        // loop running over it.
        for (quint64 olderId : older) {
            transportLine(QStringLiteral("[LanTransport] replacing inbound connection from ") + label);
            _drop(olderId);
        }
    }
    // No device id is known here; the table keeps one it already has for the address.
    _peerTable.seen(LanPeer{label, std::nullopt, _options.clock()});
    _notifyPeersChanged();
}

// Does nothing for an id already removed, so a socket that reports both an error and a disconnect
// is handled once.
void LanTransport::_drop(quint64 id) {
    const auto it = std::find_if(_inbound.begin(), _inbound.end(), [id](const Inbound& e) { return e.id == id; });
    if (it == _inbound.end()) return;
    // Keeps the connection alive after the erase, while its socket is taken down.
    const std::shared_ptr<LanConnection> connection = it->connection;
    _inbound.erase(it);
    _notifyPeersChanged();
    if (QTcpSocket* socket = connection->socket()) {
        // The handlers are cut before abort(), which can emit disconnected. deleteLater() is
        // needed because this may run inside one of the socket's own signals.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

void LanTransport::_notifyPeersChanged() {
    // Changes that come while a signal is pending share it: dropping two connections and adopting
    // a third in one turn gives a single peersChanged.
    if (_disposed || _peersChangedPending) return;
    // Listeners hear of it on a later turn of the event loop, never inside the cause.
    _peersChangedPending = true;
    QTimer::singleShot(0, this, [this] {
        _peersChangedPending = false;
        if (!_disposed) emit peersChanged();
    });
}

void LanTransport::_recordAuthFailure(const QString& address) {
    const int count = ++_authFailures[address];
    transportLine(
        QStringLiteral("[LanTransport] AUTH FAILURE from %1 (count=%2). A peer that connects and cannot decrypt is "
                       "the §11.8 key split, not an absent peer.")
            .arg(address)
            .arg(count));
    _notifyPeersChanged();
}

// The address is taken by value because the coroutine must own it while suspended. Gives null on
// failure, disposal or destruction; otherwise a sender without a parent, which the caller must
// store or delete.
QCoro::Task<LanSender*> LanTransport::dial(QString address, std::chrono::milliseconds timeout) {
    const platform::LifeWatch life = _life.watch();
    const int port = _options.port;
    const QHostAddress source = _options.bindAddress;
    auto attempt = std::make_unique<LanDial>(address, port, source, timeout);
    attempt->start();
    // An attempt that ended within start() has already finished, and waiting for its signal then
    // could last forever.
    if (!attempt->isDone()) {
        _dials.append(QPointer<LanDial>(attempt.get()));
        co_await qCoro(attempt.get(), &LanDial::finished);
        if (life.alive()) _dials.removeAll(QPointer<LanDial>(attempt.get()));
    }
    // life.alive() must be tested first: _disposed is a member and can't be read once the
    // transport is destroyed.
    if (!life.alive() || _disposed || !attempt->succeeded()) co_return nullptr;
    QTcpSocket* socket = attempt->takeSocket();
    LanSender* sender = new LanSender(address, socket, attempt->challenge());
    co_return sender;
}

// Keeps one sender per address: an older one leaves the list before it is closed, so senderFor()
// no longer finds it.
void LanTransport::_storeSender(const QString& address, LanSender* sender) {
    if (LanSender* old = senderFor(address); old && old != sender) {
        _removeSender(old);
        old->close();
    }
    sender->setParent(this);
    QPointer<LanSender> guarded(sender);
    // The sender is freed later through deleteLater(), so aborting it from inside its own signal
    // is allowed; the guarded pointer covers one that is already gone.
    connect(sender, &LanSender::ended, this, [this, guarded] {
        if (!guarded) return;
        _removeSender(guarded);
        guarded->abort();
    });
    _senders.emplace_back(address, sender);
    _notifyPeersChanged();
}

// Only takes the sender off the list; closing or aborting it is left to the caller.
void LanTransport::_removeSender(LanSender* sender) {
    const auto it =
        std::find_if(_senders.begin(), _senders.end(), [sender](const auto& e) { return e.second == sender; });
    if (it == _senders.end()) return;
    _senders.erase(it);
    _notifyPeersChanged();
}

LanSender* LanTransport::senderFor(const QString& address) const {
    for (const auto& [known, sender] : _senders)
        if (known == address) return sender;
    return nullptr;
}

// Writes one frame per key to each sender, so two keys use two counters. Returns -1 without keys,
// otherwise how many peers got all their frames; a peer that took the first of two and failed on
// the second is not counted.
template <typename Seal>
int LanTransport::_sendFrames(const Seal& seal, const QString& failurePrefix, const QString& signalId,
                              QList<int>* keyIds) {
    const QList<LanKey> keys = _h.sendKeys ? _h.sendKeys() : QList<LanKey>();
    if (keys.isEmpty()) return -1;
    for (const LanKey& key : keys) keyIds->append(key.keyId());
    // A write can make a socket fail and change _senders during the loop, so it runs over a copy.
    // Entries deleted, removed or replaced since then are skipped below.
    std::vector<std::pair<QString, QPointer<LanSender>>> snapshot;
    for (const auto& [address, sender] : _senders) snapshot.emplace_back(address, sender);
    int reached = 0;
    qsizetype tooLarge = 0;
    for (const auto& [address, sender] : snapshot) {
        if (!sender || senderFor(address) != sender) continue;
        bool written = true;
        for (const LanKey& key : keys) {
            const qint64 counter = sender->nextCounter();
            const QByteArray frame = seal(sender->challenge(), counter, key);
            if (frame.size() > qsizetype(LanFrameReader::kMaxFrameLength)) {
                // The receiver would close the connection on it; the cloud path still carries it.
                sender->undoCounter();
                tooLarge = frame.size();
                written = false;
                break;
            }
            if (const auto error = sender->writeFrame(frame, _options.maxUnsentBytes)) {
                transportLine(failurePrefix + address + QStringLiteral(": ") + *error);
                _removeSender(sender);
                sender->abort();
                written = false;
                break;
            }
        }
        if (written) ++reached;
    }
    // Written once per signal, not per peer, with the size of the last frame refused.
    if (tooLarge > 0)
        transportLine(
            QStringLiteral("[LanTransport] frame too large for peers, not sent: signalId=%1 bytes=%2 limit=%3")
                .arg(signalId)
                .arg(tooLarge)
                .arg(LanFrameReader::kMaxFrameLength));
    return reached;
}

int LanTransport::sendToPeers(const models::NotifySignalBroadcasted& page) {
    if (_disposed) return 0;
    QList<int> keyIds;
    const int reached =
        _sendFrames([&page](const QByteArray& challenge, qint64 counter,
                            const LanKey& key) { return LanFrame::sealSignal(challenge, counter, key, page); },
                    QStringLiteral("[LanTransport] send failed to "), page.signalId(), &keyIds);
    // Without keys nothing was tried and no line is written; with keys but no peers the line below
    // shows peers=0.
    if (reached < 0) return 0;
    transportLine(QStringLiteral("[send] transport=lan signalId=%1 channels=%2 peers=%3 keys=%4")
                      .arg(page.signalId(), transportBracketed(page.channels()))
                      .arg(reached)
                      .arg(joinedIds(keyIds)));
    return reached;
}

int LanTransport::sendAckToPeers(const models::NotifySignalAcknowledged& ack) {
    if (_disposed) return 0;
    QList<int> keyIds;
    const int reached =
        _sendFrames([&ack](const QByteArray& challenge, qint64 counter,
                           const LanKey& key) { return LanFrame::sealAck(ack, challenge, counter, key); },
                    QStringLiteral("[LanTransport] ack send failed to "), ack.signalId(), &keyIds);
    if (reached < 0) return 0;
    transportLine(
        QStringLiteral("[send] transport=lan kind=ack signalId=%1 peers=%2").arg(ack.signalId()).arg(reached));
    return reached;
}

// Quiet inbound connections count too, so an open socket alone keeps its address from ageing out.
QSet<QString> LanTransport::_liveAddresses() const {
    QSet<QString> live;
    for (const auto& entry : _inbound) live.insert(entry.connection->label());
    for (const auto& [address, sender] : _senders) live.insert(address);
    return live;
}

// Inbound labels come first, then senders; a peer connected both ways appears once.
QStringList LanTransport::connectedAddresses() const {
    QStringList addresses;
    for (const auto& entry : _inbound)
        if (!addresses.contains(entry.connection->label())) addresses.append(entry.connection->label());
    for (const auto& [address, sender] : _senders)
        if (!addresses.contains(address)) addresses.append(address);
    return addresses;
}

// One failed authentication is enough to be listed; the count does not matter.
QSet<QString> LanTransport::untrustedAddresses() const {
    QSet<QString> result;
    for (auto it = _authFailures.cbegin(); it != _authFailures.cend(); ++it) result.insert(it.key());
    return result;
}

// Asks the server for the port, since with a configured port of 0 the system picks one. Empty
// before listen() and after dispose().
std::optional<int> LanTransport::boundPort() const {
    if (!_server || !_server->isListening()) return std::nullopt;
    return int(_server->serverPort());
}

// The pointers are borrowed and may dangle once control returns to the event loop and a connection
// is dropped.
QList<const LanConnection*> LanTransport::inbound() const {
    QList<const LanConnection*> result;
    for (const auto& entry : _inbound) result.append(entry.connection.get());
    return result;
}

QCoro::Task<void> LanTransport::dispose() {
    if (_disposed) co_return;
    // Set before the teardown, so the drops below announce nothing and a second call returns at
    // once.
    _disposed = true;
    while (!_inbound.empty()) _drop(_inbound.front().id);
    const auto senders = std::move(_senders);
    _senders.clear();
    for (const auto& [address, sender] : senders) sender->close();
    _discovery->dispose();
    // Emptied before the aborts, because an abort may resume dial(), which removes its entry from
    // _dials and would disturb this loop.
    const auto dials = std::exchange(_dials, {});
    for (const QPointer<LanDial>& dial : dials)
        if (dial) dial->abort();
    if (_server) {
        _server->close();
        _server->deleteLater();
        _server = nullptr;
    }
    co_return;
}

}  // namespace corvane::services
