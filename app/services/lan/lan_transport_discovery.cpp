/*
 * Two paths lead to a dial. A beacon that parses is reported through the link and, on a later
 * event-loop turn, reaches _onDiscovered; a sweep collects candidate addresses and dials them in
 * batches through _sweepDial. Both paths hold the address in _dialling while the dial runs, then
 * give a connected sender to the link and report the peer. The coroutines take a life watch before
 * their first wait and check it before touching members again. Sweep candidates and broadcast
 * targets stay empty until useRealSweep is called.
 */
#include "services/lan/lan_transport_discovery.h"

#include "platform/unawaited_task.h"
#include "services/lan/lan_beacon.h"
#include "services/lan/lan_log.h"
#include "services/lan/lan_sender.h"
#include "services/lan/lan_transport.h"

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <exception>

namespace corvane::services {

namespace {

void discoveryLine(const QString& text) { qCInfo(lcLan).noquote() << text; }

QString discoveryBracketed(const QStringList& items) {
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

// The timer source comes apart from the options, whose own timers field may be null; startBeacon
// uses this one unchecked, so it must not be null.
LanTransportDiscovery::LanTransportDiscovery(Link link, const LanTransportOptions& options,
                                             std::shared_ptr<platform::TimerSource> timers)
    : _link(std::move(link)), _options(options), _timers(std::move(timers)) {}

// Ending the life first tells a dial that resumes later to delete its sender and leave this object
// alone.
LanTransportDiscovery::~LanTransportDiscovery() { _life.end(); }

// May be called again: a bound socket is kept, the schedule is replaced and a beacon goes out at
// once. After a failed bind _beaconSocket is still null, so a later call can try again.
void LanTransportDiscovery::startBeacon() {
    if (_link.disposed()) throw LanBindError("transport disposed");
    if (!_beaconSocket) {
        auto* socket = new QUdpSocket(this);
        if (!socket->bind(_options.bindAddress, quint16(_options.port), QAbstractSocket::DefaultForPlatform)) {
            // The text is copied out before the socket that holds it is deleted.
            const QString error = socket->errorString();
            delete socket;
            throw LanBindError(error.toStdString());
        }
        // Connected only after the bind, so a failed bind is reported by the exception alone and
        // not logged here as well.
        connect(socket, &QUdpSocket::readyRead, this, &LanTransportDiscovery::_onBeaconReadable);
        connect(socket, &QUdpSocket::errorOccurred, this, [socket] {
            discoveryLine(QStringLiteral("[LanTransport] beacon socket error: ") + socket->errorString());
        });
        _beaconSocket = socket;
    }
    // Without this a second call would leave two schedules running.
    if (_cancelBeacon) _cancelBeacon();
    _cancelBeacon = _timers->start(_options.beaconInterval, true, [this] { beaconTick(); });
    beaconTick();
}

// Drains the whole queue, because QUdpSocket does not signal readyRead again while datagrams are
// left unread. The socket is checked on each pass, since dispose sets it to null.
void LanTransportDiscovery::_onBeaconReadable() {
    while (_beaconSocket && _beaconSocket->hasPendingDatagrams()) {
        // One byte more than a beacon may hold, so an overlong datagram is seen as such.
        const QNetworkDatagram datagram = _beaconSocket->receiveDatagram(LanBeacon::kMaxLength + 1);
        if (_link.disposed()) return;
        const QString address = datagram.senderAddress().isNull()
                                    ? QString()
                                    : QHostAddress(datagram.senderAddress().toIPv4Address()).toString();
        const std::optional<LanPeer> peer = parseBeacon(datagram.data(), address, _options.clock());
        if (!peer || address.isEmpty()) continue;
        // Reported before any decision to dial, so a peer turned away by the dial cap is still
        // heard.
        _link.heard(*peer, true);
        // Each peer is dialled on a later turn, as a stream listener would hear it.
        QTimer::singleShot(0, this, [this, found = *peer] {
            platform::startUnawaited(_onDiscovered(found), QStringLiteral("[LanTransport] dial of a discovered peer"));
        });
    }
}

void LanTransportDiscovery::beaconTick() {
    if (_link.disposed()) return;
    // Targets are worked out anew before every beacon, so a changed network is followed within one
    // interval.
    refreshBroadcastTargets();
    sendBeacon();
}

QByteArray LanTransportDiscovery::beaconPayload() const {
    return LanBeacon::payload(_link.accountIdNow ? _link.accountIdNow() : QString(), _link.deviceId, _options.port);
}

std::optional<LanPeer> LanTransportDiscovery::parseBeacon(QByteArrayView datagram, const QString& address,
                                                          const QDateTime& at) const {
    return LanBeacon::parse(datagram, address, at, _link.accountIdNow ? _link.accountIdNow() : QString(),
                            _link.deviceId);
}

void LanTransportDiscovery::sendBeacon() {
    if (_link.disposed()) return;
    // Ageing comes before the socket check, so it also happens when no beacon socket is bound.
    _link.ageOut();
    if (!_beaconSocket) return;
    const QByteArray payload = beaconPayload();
    for (const QString& target : _broadcastTargets) {
        // The first failure ends this round for the remaining targets too; the next tick starts
        // again from the first.
        if (_beaconSocket->writeDatagram(payload, QHostAddress(target), quint16(_options.port)) < 0) {
            discoveryLine(QStringLiteral("[LanTransport] beacon send skipped: ") + _beaconSocket->errorString());
            return;
        }
    }
}

QCoro::Task<void> LanTransportDiscovery::_onDiscovered(LanPeer peer) {
    const platform::LifeWatch life = _life.watch();
    // Checked here because a turn has passed since the beacon. A beacon without a device id, or
    // with our own, is never dialled.
    if (_link.disposed() || dialledAddresses().contains(peer.address) || !peer.deviceId ||
        !shouldDial(_link.deviceId, *peer.deviceId))
        co_return;
    // Beacons are not authenticated: a forger may name many addresses, so only a few dials run at once.
    if (_beaconDials >= _options.maxBeaconDials) co_return;
    if (_dialling.contains(peer.address)) co_return;
    // Marked before the wait, so another beacon from this address during the dial stops at the
    // checks above.
    _dialling.insert(peer.address);
    ++_beaconDials;
    const QString address = peer.address;
    const std::chrono::milliseconds timeout = _options.dialTimeout;
    LanSender* sender = co_await _link.dial(address, timeout);
    // The dialled sender belongs to this coroutine until keep takes it, so each early exit must
    // delete it.
    if (!life.alive()) {
        delete sender;
        co_return;
    }
    // The slot and the address are given back before the outcome is looked at, so a failed dial
    // does not use up the cap.
    --_beaconDials;
    _dialling.remove(address);
    if (_link.disposed()) {
        delete sender;
        co_return;
    }
    if (!sender) {
        discoveryLine(QStringLiteral("[LanTransport] dial failed: ") + address);
        co_return;
    }
    _link.keep(address, sender);
    _link.heard(LanPeer{address, peer.deviceId, _options.clock()}, false);
}

QSet<QString> LanTransportDiscovery::dialledAddresses() const {
    QSet<QString> addresses;
    for (const QString& address : _link.senderAddresses()) addresses.insert(address);
    for (const QString& address : _dialling) addresses.insert(address);
    return addresses;
}

LanInterfaceChoice LanTransportDiscovery::sweepInterfaces() {
    const QList<LanInterface> listed = _options.interfaces ? _options.interfaces() : QList<LanInterface>();
    const std::optional<QString> route =
        LanInterfaces::defaultRouteInterface(_options.routeText ? _options.routeText() : std::nullopt);
    LanInterfaceChoice choice = LanInterfaces::choose(listed, route);
    _logInterfaceOnce(choice.line);
    return choice;
}

void LanTransportDiscovery::_logInterfaceOnce(const QString& text) {
    // Beacon ticks come through here as well; an unchanged choice is logged once, not on every
    // interval.
    if (text == _lastInterfaceLine) return;
    _lastInterfaceLine = text;
    discoveryLine(QStringLiteral("[LanTransport] ") + text);
}

QStringList LanTransportDiscovery::localIPv4() {
    QStringList addresses;
    for (const LanInterface& iface : sweepInterfaces().interfaces) addresses.append(iface.ipv4);
    return addresses;
}

QStringList LanTransportDiscovery::sweepCandidates() { return LanInterfaces::sweepCandidates(localIPv4()); }

void LanTransportDiscovery::refreshBroadcastTargets() {
    QStringList targets;
    if (_realSweep) {
        try {
            targets = LanInterfaces::broadcastTargets(localIPv4());
        } catch (...) {
            targets.clear();
        }
    }
    // Order is ignored: going from [a, b] to [b, a] logs nothing, while [a, b] to [a, c] does.
    bool changed = targets.size() != _broadcastTargets.size();
    for (const QString& target : targets)
        if (!_broadcastTargets.contains(target)) changed = true;
    _broadcastTargets = targets;
    if (changed) discoveryLine(QStringLiteral("[LanTransport] beacon targets: ") + discoveryBracketed(targets));
}

void LanTransportDiscovery::useRealSweep() {
    _realSweep = true;
    _sweepCandidatesFn = [this] { return sweepCandidates(); };
    beaconTick();
}

QCoro::Task<bool> LanTransportDiscovery::_sweepDial(QString address) {
    const platform::LifeWatch life = _life.watch();
    // Asked again although activate has filtered its list: a beacon may have started a dial to
    // this address while earlier batches ran.
    if (_link.disposed() || _dialling.contains(address)) co_return false;
    _dialling.insert(address);
    const std::chrono::milliseconds timeout = _options.sweepDialTimeout;
    LanSender* sender = co_await _link.dial(address, timeout);
    if (!life.alive()) {
        delete sender;
        co_return false;
    }
    _dialling.remove(address);
    if (!sender) co_return false;
    if (_link.disposed()) {
        delete sender;
        co_return false;
    }
    _link.keep(address, sender);
    _link.heard(LanPeer{address, std::nullopt, _options.clock()}, false);
    co_return true;
}

QCoro::Task<void> LanTransportDiscovery::activate() {
    const platform::LifeWatch life = _life.watch();
    try {
        const QStringList candidates = _sweepCandidatesFn();
        const QSet<QString> dialled = dialledAddresses();
        QStringList toDial;
        for (const QString& candidate : candidates)
            if (!dialled.contains(candidate)) toDial.append(candidate);
        // A batch of 0 would never advance the loop. With 70 addresses and a batch of 32, the
        // rounds dial 32, 32 and 6.
        const int batch = std::max(1, _options.sweepBatch);
        int found = 0;
        for (qsizetype start = 0; start < toDial.size(); start += batch) {
            // A batch's dials run at once; the next batch waits for all of them.
            std::vector<QCoro::Task<bool>> dials;
            // A QCoro task runs as soon as it is created, so this loop starts the dials and the
            // next one only collects their answers.
            for (qsizetype i = start; i < std::min(toDial.size(), start + batch); ++i)
                dials.push_back(_sweepDial(toDial[i]));
            for (auto& task : dials) {
                const bool gained = co_await std::move(task);
                if (gained) ++found;
            }
            // Checked before the next batch, which would use members again.
            if (!life.alive() || _link.disposed()) co_return;
        }
        discoveryLine(QStringLiteral("[LanTransport] sweep done: candidates=%1 dialled=%2 skipped=%3 found=%4")
                          .arg(candidates.size())
                          .arg(toDial.size())
                          .arg(candidates.size() - toDial.size())
                          .arg(found));
    } catch (const std::exception& e) {
        discoveryLine(QStringLiteral("[LanTransport] activation skipped: ") + QString::fromUtf8(e.what()));
    }
}

void LanTransportDiscovery::dispose() {
    _dialling.clear();
    // The member is emptied before the call, so a second dispose does not cancel twice.
    if (_cancelBeacon) std::exchange(_cancelBeacon, {})();
    if (_beaconSocket) {
        _beaconSocket->close();
        // Deleted later because dispose may be running inside one of this socket's own signals.
        _beaconSocket->deleteLater();
        _beaconSocket = nullptr;
    }
}

}  // namespace corvane::services
