#pragma once

// Finds the peers of a LanTransport: beacons out and in, the choice of interfaces
// and broadcast targets, and sweeps of the local /24 networks. What it finds it
// dials through the transport and hands back to it; the transport owns the
// senders and the peer table.

#include "platform/life_token.h"
#include "platform/timers/timer_source.h"
#include "services/lan/lan_interfaces.h"
#include "services/lan/lan_peer_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QUdpSocket;

namespace corvane::services {

class LanSender;
struct LanTransportOptions;

class LanTransportDiscovery final : public QObject {
    Q_OBJECT

public:
    // What discovery needs of its transport.
    struct Link {
        std::function<bool()> disposed;
        std::function<QCoro::Task<LanSender*>(QString address, std::chrono::milliseconds timeout)> dial;
        // Takes a dialled sender into the transport's keeping.
        std::function<void(const QString& address, LanSender* sender)> keep;
        // Records a peer as seen; `fromBeacon` when a beacon announced it.
        std::function<void(const LanPeer& peer, bool fromBeacon)> heard;
        // Forgets peers neither heard from lately nor connected.
        std::function<void()> ageOut;
        std::function<QStringList()> senderAddresses;
        std::function<QString()> accountIdNow;
        QString deviceId;
    };

    // `options` belong to the transport, which outlives its discovery.
    LanTransportDiscovery(Link link, const LanTransportOptions& options, std::shared_ptr<platform::TimerSource> timers);
    ~LanTransportDiscovery() override;

    // Binds the beacon socket and beacons on the options' interval; LanBindError when that fails.
    void startBeacon();
    void beaconTick();
    void sendBeacon();
    QByteArray beaconPayload() const;
    std::optional<LanPeer> parseBeacon(QByteArrayView datagram, const QString& address, const QDateTime& at) const;
    static bool shouldDial(const QString& ownDeviceId, const QString& peerDeviceId) {
        return ownDeviceId != peerDeviceId;
    }
    // One sweep of the local /24 networks; never throws.
    QCoro::Task<void> activate();
    QStringList sweepCandidates();
    void useRealSweep();
    // Addresses with a sender or a dial under way.
    QSet<QString> dialledAddresses() const;
    const QStringList& broadcastTargets() const { return _broadcastTargets; }
    void refreshBroadcastTargets();
    QStringList localIPv4();
    LanInterfaceChoice sweepInterfaces();

    // Stops beaconing and forgets dials under way; the transport ends the dials themselves.
    void dispose();

private:
    QCoro::Task<void> _onDiscovered(LanPeer peer);
    QCoro::Task<bool> _sweepDial(QString address);
    void _onBeaconReadable();
    void _logInterfaceOnce(const QString& line);

    Link _link;
    const LanTransportOptions& _options;
    std::shared_ptr<platform::TimerSource> _timers;
    platform::TimerSource::Cancel _cancelBeacon;
    QUdpSocket* _beaconSocket = nullptr;
    QSet<QString> _dialling;
    int _beaconDials = 0;
    std::function<QStringList()> _sweepCandidatesFn = [] { return QStringList(); };
    bool _realSweep = false;
    QString _lastInterfaceLine;
    QStringList _broadcastTargets;
    platform::LifeToken _life;
};

}  // namespace corvane::services
