#pragma once

// Carries pages and acknowledgements between the computers of one account on the
// local network. Each pair of computers holds two TCP connections, one each way:
// an accepted one (LanConnection) writes its challenge and then only reads
// frames; a dialled one (LanSender) reads the peer's challenge and then only
// writes frames sealed for it. Peers are found by UDP beacons and by /24 sweeps.
//
// Hosts that have not proved a key get bounded resources: a cap on inbound
// connections that have not yet sent a frame that opens (in all and per address;
// at the cap the oldest of them is closed for the newcomer), a cap on dials
// started by beacons, and a bound on the bytes waiting for a peer that does not
// read. A quiet connection within those bounds is never closed: a sender may be
// idle for minutes between pages. Lines name addresses, ids and counts only,
// never keys, challenges or page text.

#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "platform/timers/timer_source.h"
#include "services/lan/lan_connection.h"
#include "services/lan/lan_dial.h"
#include "services/lan/lan_interfaces.h"
#include "services/lan/lan_key.h"
#include "services/lan/lan_peer_table.h"
#include "services/lan/lan_sender.h"
#include "services/lan/lan_transport_discovery.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace corvane::services {

// The listener or the beacon socket could not be bound.
class LanBindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What tests and the start inject; the defaults are the product's.
struct LanTransportOptions {
    int port = 49374;  // TCP listener, every dial and the beacons
    QHostAddress bindAddress = QHostAddress(QHostAddress::AnyIPv4);
    LanInterfaces::ListFn interfaces = &LanInterfaces::systemInterfaces;
    LanInterfaces::RouteTextFn routeText = &LanInterfaces::systemRouteText;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::chrono::milliseconds dialTimeout{3000};
    std::chrono::milliseconds sweepDialTimeout{300};
    std::chrono::milliseconds beaconInterval{20000};
    // The beacon schedule; a Qt source when null.
    std::shared_ptr<platform::TimerSource> timers;
    // Room for every computer of a large office at once, not for a flood.
    int maxUnauthenticatedInbound = 64;
    int maxUnauthenticatedPerAddress = 8;
    int maxBeaconDials = 8;
    // Thousands of pages; a peer further behind has stopped reading.
    qint64 maxUnsentBytes = 1 << 20;
    int sweepBatch = 32;
};

class LanTransport final : public QObject {
    Q_OBJECT

public:
    // TCP listener, every dial and the beacons.
    static constexpr int kDefaultPort = 49374;

    using Options = LanTransportOptions;

    struct Hooks {
        std::function<QString()> accountIdNow;
        // Where each page and acknowledgement that passed goes; null: nowhere.
        std::shared_ptr<LanArrivals> arrivals;
        QString deviceId;
        std::function<std::optional<QString>()> emergencyChannelIdNow;
        LanCrypto::KeyLookup keyFor;
        std::function<QSet<QString>()> selectionNow;
        std::function<QList<LanKey>()> sendKeys;
    };

    // Always creates a transport; binds nothing.
    static std::unique_ptr<LanTransport> maybeCreate(Hooks hooks, Options options = {});
    ~LanTransport() override;

    // Binds the listener; LanBindError when that fails.
    void listen();
    LanConnection* adopt(QTcpSocket* socket);
    static QByteArray mintChallenge();
    // Connects and reads the challenge; the caller owns the answer (stores or deletes it).
    QCoro::Task<LanSender*> dial(QString address, std::chrono::milliseconds timeout);
    QCoro::Task<LanSender*> dial(QString address) { return dial(std::move(address), _options.dialTimeout); }

    // Number of peers written to.
    int sendToPeers(const models::NotifySignalBroadcasted& page);
    int sendAckToPeers(const models::NotifySignalAcknowledged& ack);

    QStringList connectedAddresses() const;
    QSet<QString> untrustedAddresses() const;
    int authFailures(const QString& address) const { return _authFailures.value(address); }
    bool inboundNeverAccepted() const { return !_senders.empty() && _acceptedCount == 0; }
    int unknownKeyDrops() const { return _unknownKeyDrops; }
    int acceptedCount() const { return _acceptedCount; }
    // Quiet inbound connections closed to make room for newer ones.
    int closedQuietInbound() const { return _closedQuietInbound; }
    std::optional<int> boundPort() const;
    bool isDisposed() const { return _disposed; }
    int inboundCount() const { return int(_inbound.size()); }
    QList<const LanConnection*> inbound() const;
    LanSender* senderFor(const QString& address) const;
    const QList<LanPeer>& peers() const { return _peerTable.peers(); }
    const Options& options() const { return _options; }

    QCoro::Task<void> dispose();

    // Discovery: beacons and sweeps (LanTransportDiscovery).
    void startBeacon() { _discovery->startBeacon(); }
    void beaconTick() { _discovery->beaconTick(); }
    void sendBeacon() { _discovery->sendBeacon(); }
    QByteArray beaconPayload() const { return _discovery->beaconPayload(); }
    // One sweep of the local /24 networks; never throws.
    QCoro::Task<void> activate() { return _discovery->activate(); }
    void useRealSweep() { _discovery->useRealSweep(); }
    QSet<QString> dialledAddresses() const { return _discovery->dialledAddresses(); }
    const QStringList& broadcastTargets() const { return _discovery->broadcastTargets(); }

signals:
    void peersChanged();
    void discoveredPeers(const corvane::services::LanPeer& peer);

private:
    LanTransport(Hooks hooks, Options options);

    struct Inbound {
        quint64 id;
        std::shared_ptr<LanConnection> connection;
    };

    void _onAccepted();
    std::shared_ptr<LanConnection> _find(quint64 id) const;
    void _onInboundData(quint64 id);
    void _onInboundAuthenticated(quint64 id);
    void _drop(quint64 id);
    void _notifyPeersChanged();
    void _recordAuthFailure(const QString& address);
    void _storeSender(const QString& address, LanSender* sender);
    void _removeSender(LanSender* sender);
    QSet<QString> _liveAddresses() const;
    void _makeRoomFor(const QString& label);
    template <typename Seal>
    int _sendFrames(const Seal& seal, const QString& failurePrefix, const QString& signalId, QList<int>* keyIds);
    LanTransportDiscovery::Link _discoveryLink();

    Hooks _h;
    Options _options;
    int _unknownKeyDrops = 0;
    bool _disposed = false;
    // Dials under way; dispose ends them so no wait outlives the transport.
    QList<QPointer<LanDial>> _dials;
    LanPeerTable _peerTable;
    QHash<QString, int> _authFailures;
    QStringList _authFailureOrder;
    int _acceptedCount = 0;
    int _closedQuietInbound = 0;
    std::vector<Inbound> _inbound;
    quint64 _nextInboundId = 0;
    QTcpServer* _server = nullptr;
    std::vector<std::pair<QString, LanSender*>> _senders;
    bool _peersChangedPending = false;
    platform::LifeToken _life;
    // Declared last, so it goes first, before the state its link reaches.
    std::unique_ptr<LanTransportDiscovery> _discovery;
};

}  // namespace corvane::services
