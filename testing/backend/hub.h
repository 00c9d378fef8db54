// The real-time hub of the local backend: the JSON hub protocol over WebSocket
// (handshake, record separator, pings, close messages) and the connections of
// each account, to which "ReceiveMessage" pushes go.
#pragma once

#include "backend/http_message.h"
#include "backend/json_util.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class QWebSocket;

namespace corvane::backend {

// The hub's connections one client may hold. A computer reconnecting holds one or two; at a cap
// the newcomer makes room: of that device's, its oldest; of a login's or an address's, one of
// the login (at an address, the login holding the most) and there of the device holding the
// most, of those holding as many the one whose computer came latest (the newcomer's own device
// last of all), so connections under made-up ids push out only each other and never a computer
// that has been there longer. Ids a token of no device names are one device of their login.
struct HubLimits {
    int maxPerDevice = 4;
    int maxPerLogin = 128;
    int maxPerAddress = 512;
};

class Hub : public QObject {
    Q_OBJECT
public:
    // Who a negotiated connection belongs to.
    struct Peer {
        QString account;
        QString deviceId;
        QString email;
        QString userId;
        QString address;  // where the negotiation came from
        // The device is the token's, or one its login added to the account: not an id the
        // client may have just made up.
        bool knownDevice = true;
    };

    // Negotiations whose WebSocket has not come, kept per account and per address. At a
    // cap the oldest negotiation of whoever holds the most goes (the account holding the
    // most, then its login, then its device; of those holding as many, the one that
    // negotiated most often lately), so a newcomer always gets a slot and a client
    // renegotiating without end only ever pushes out its own. A token bound to a device
    // negotiates for that device only; the devices a login's token does not vouch for count
    // as one device of that login, so ids made up per negotiation push out only each other.
    static constexpr int maxPendingPerAccount = 256;
    static constexpr int maxPendingPerAddress = 64;
    // A negotiation whose WebSocket has not come by then is let go.
    static constexpr int defaultPendingTimeoutMs = 60000;

    explicit Hub(QObject* parent = nullptr);
    ~Hub() override;

    // Registers a negotiation and answers the negotiate body.
    Json negotiate(const Peer& peer);
    void setLimits(const HubLimits& limits) { _limits = limits; }
    // When the peer's computer came (a smaller value came earlier); it keeps its connections
    // longest. Unset: all came at once.
    void setStanding(std::function<qint64(const Peer&)> standing) { _standing = std::move(standing); }
    void setPendingTimeoutMs(int ms) { _pendingTimeoutMs = ms; }
    // Source of "now" in milliseconds for the pending negotiations; a monotonic clock by default.
    void setClock(std::function<qint64()> clock) { _now = std::move(clock); }
    // Refusal of a WebSocket upgrade to "/messagehub", or nullopt to accept it.
    std::optional<HttpResponse> checkUpgrade(const HttpRequest& request) const;
    // Who negotiated the connection token, while its WebSocket has not come.
    std::optional<Peer> pendingPeer(const QString& connectionToken) const;
    // Hub links may hold `budget` sockets. At it, the newest link of the login holding the most
    // makes room for the upgrade of that negotiation, or the upgrade is refused (503) when its
    // own login holds the most: however many links a login opens, the others keep theirs.
    std::optional<HttpResponse> makeRoomForLink(const QString& connectionToken, int budget);
    // Upgrades refused at that budget.
    int budgetRefusals() const { return _budgetRefusals; }
    // Takes a WebSocket whose upgrade was accepted.
    void adopt(QWebSocket* socket);

    // One "ReceiveMessage" with the message as its JSON text, to every connection of the account.
    void pushToAccount(const QString& account, const Json& message);
    int connectionCount(const QString& account = QString()) const;
    // Negotiations whose WebSocket has not come yet.
    int pendingCount() const { return static_cast<int>(_pending.size()); }
    QStringList connectionIds(const QString& account = QString()) const;

    void setPingIntervalMs(int ms);
    int pingIntervalMs() const { return _pingTimer.interval(); }
    // Closes a connection that has sent nothing for this long; 0 never.
    void setClientTimeoutMs(int ms) { _clientTimeoutMs = ms; }
    void setPinging(bool on) { _pinging = on; }
    // Test seam: one round of the ping timer now, so a test need not wait out an interval.
    void pingRoundForTest() { onPingTick(); }

    // Test controls. An empty account means every connection.
    void dropConnections(const QString& account = QString());
    // Aborts the connections of one device, as when its computer leaves the network.
    void dropDevice(const QString& deviceId);
    // Closes, without a reconnect, the connections of that login's device in the account.
    void closeDevice(const QString& account, const QString& deviceId, const QString& email, const QString& error);
    void sendClose(const QString& account, const QString& error, bool allowReconnect);
    void sendReceiveMessage(const QString& account, const QString& text);
    // Writes one record as given (the record separator is appended).
    void sendRawRecord(const QString& account, const QByteArray& record);
    // Writes one WebSocket text message exactly as given (no separator added), so tests
    // can put several records in one message or split one record across two.
    void sendRawText(const QString& account, const QByteArray& text);

    static constexpr char recordSeparator = '\x1e';
    // The largest message a client may send; the application's are a few hundred bytes.
    static constexpr qsizetype maxIncomingBytes = 1024 * 1024;
    // A connection that leaves more than this unread is dropped instead of being queued for.
    static constexpr qint64 maxUnsentBytes = 4 * 1024 * 1024;

signals:
    void clientConnected(const QString& connectionId, const QString& account, const QString& deviceId);
    void clientDisconnected(const QString& connectionId);
    // Every record a client sent after its handshake (pings included).
    void recordReceived(const QString& connectionId, const QByteArray& record);
    // A push went out to the account's connections.
    void pushed(const QString& account);

private:
    struct Connection {
        QString id;
        Peer peer;
        QString address;      // of its WebSocket
        quint64 order = 0;    // when it came, among all connections
        qint64 standing = 0;  // when its computer came (see setStanding), as it was when it came
        QPointer<QWebSocket> socket;
        bool handshaken = false;
        bool dropping = false;  // left too much unread, or made room; closed after this turn
        // Closed with this error as soon as its handshake completes: its session ended meanwhile.
        QString closeAtHandshake;
        QByteArray inbox;
        QElapsedTimer lastHeard;
    };

    void onText(const QString& connectionId, const QString& text);
    // Closes connections beyond the caps that `newcomer` would pass (see HubLimits).
    void makeRoomFor(const Connection& newcomer);
    // Of the connections `among` picks, the one that goes to make room, or empty.
    QString roomFrom(const std::function<bool(const Connection&)>& among, const QString& newcomer) const;
    void dropToMakeRoom(const QString& connectionId);
    static QString deviceKey(const Peer& peer);
    void handleRecord(Connection& c, const QByteArray& record);
    void sendRecord(Connection& c, const QByteArray& record);
    void closeWithError(Connection& c, const QString& error);
    void onPingTick();
    void forEach(const QString& account, const std::function<void(Connection&)>& action, bool handshakenOnly = true);
    void dropExpired();
    bool isLive(const QString& connectionToken) const;

    struct Pending {
        QString connectionId;
        Peer peer;
        qint64 at = 0;  // on _now
        // Its upgrade was let through: it holds a hub link's place until its WebSocket comes
        // (the opening handshake ends on a later turn) or it expires.
        bool admitted = false;
    };
    // Makes room under `cap` among the negotiations `among` picks; see maxPendingPerAccount.
    void makeRoom(const std::function<bool(const Pending&)>& among, int cap);
    // Who a negotiation is at each level of the cap's choice, from the account down to the
    // device id it named; each key is also what its recent negotiations are counted under.
    static constexpr int levels = 4;
    static QString levelKey(int level, const Peer& peer);
    // Negotiations of a level's key within the pending time-out.
    int recentNegotiations(const QString& key) const;
    void countNegotiation(const Peer& peer);
    struct Recent {
        int count = 0;
        qint64 since = 0;  // on _now: the start of its window
    };
    QHash<QString, Recent> _recent;
    static constexpr qsizetype maxRecentKeys = 65536;

    QHash<QString, Pending> _pending;  // by connection token
    QList<QString> _pendingOrder;      // the same tokens, oldest first
    QHash<QString, Connection> _connections;
    quint64 _adopted = 0;
    HubLimits _limits;
    std::function<qint64(const Peer&)> _standing;
    QTimer _pingTimer;
    QElapsedTimer _clock;
    std::function<qint64()> _now;
    int _pendingTimeoutMs = defaultPendingTimeoutMs;
    bool _pinging = true;
    int _clientTimeoutMs = 30000;
    int _budgetRefusals = 0;
};

}  // namespace corvane::backend
