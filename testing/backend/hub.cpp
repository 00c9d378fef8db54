#include "backend/hub.h"

#include "backend/office_state.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>
#include <tuple>

Q_LOGGING_CATEGORY(lcBackendHub, "corvane.backend.hub")

namespace corvane::backend {

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace

Hub::Hub(QObject* parent) : QObject(parent) {
    _clock.start();
    _now = [this] { return _clock.elapsed(); };
    // The client drops a link that stays silent for 90 s; 15 s keeps well inside that.
    _pingTimer.setInterval(15000);
    connect(&_pingTimer, &QTimer::timeout, this, &Hub::onPingTick);
    _pingTimer.start();
}

Hub::~Hub() {
    for (auto& c : _connections)
        if (c.socket) c.socket->disconnect(this);
}

void Hub::setPingIntervalMs(int ms) { _pingTimer.start(std::max(10, ms)); }

void Hub::dropExpired() {
    while (!_pendingOrder.isEmpty() && !isLive(_pendingOrder.first())) _pending.remove(_pendingOrder.takeFirst());
}

bool Hub::isLive(const QString& connectionToken) const {
    const auto it = _pending.constFind(connectionToken);
    return it != _pending.constEnd() && _now() - it->at <= _pendingTimeoutMs;
}

void Hub::makeRoom(const std::function<bool(const Pending&)>& among, int cap) {
    QStringList candidates;
    for (const QString& token : std::as_const(_pendingOrder))
        if (among(_pending[token])) candidates << token;
    if (candidates.size() < cap) return;
    // Narrowed to the account holding the most, then its login, then its device, then the
    // device id named; a tie goes to the first to reach it. The candidates stay oldest first throughout.
    for (int level = 0; level < levels; ++level) {
        QHash<QString, int> held;
        QString most;
        int mostHeld = 0;
        int mostRecent = 0;
        for (const QString& token : std::as_const(candidates)) {
            const QString key = levelKey(level, _pending[token].peer);
            const int n = ++held[key];
            // Of those holding as many, whoever negotiated most lately: one renegotiating in a
            // loop holds no more at once than a newcomer, but negotiates far more often.
            const int recent = recentNegotiations(key);
            if (n > mostHeld || (n == mostHeld && recent > mostRecent)) {
                most = key;
                mostHeld = n;
                mostRecent = recent;
            }
        }
        candidates.removeIf([&](const QString& token) { return levelKey(level, _pending[token].peer) != most; });
    }
    const QString victim = candidates.first();
    qCInfo(lcBackendHub) << "at the limit of pending negotiations: let go the oldest of account"
                         << _pending[victim].peer.account << "device" << _pending[victim].peer.deviceId;
    _pending.remove(victim);
    _pendingOrder.removeOne(victim);
}

QString Hub::levelKey(int level, const Peer& peer) {
    // Device ids are compared without regard to case everywhere else: so are they here.
    switch (level) {
        case 0: return u'a' + peer.account;
        case 1: return u'l' + peer.email.toCaseFolded();
        // A device the token does not vouch for is one more device of its login: a client making
        // up an id per negotiation holds all of them as one, and gives up its own first.
        case 2: return peer.knownDevice ? u'd' + peer.deviceId.toCaseFolded() : u'u' + peer.email.toCaseFolded();
        default: return u'n' + peer.deviceId.toCaseFolded();
    }
}

int Hub::recentNegotiations(const QString& key) const {
    const auto it = _recent.constFind(key);
    return it == _recent.constEnd() || _now() - it->since > _pendingTimeoutMs ? 0 : it->count;
}

void Hub::countNegotiation(const Peer& peer) {
    const qint64 now = _now();
    // Counts of a past window are let go, so the table holds only who negotiated lately.
    if (_recent.size() > maxRecentKeys)
        _recent.removeIf([&](const auto& it) { return now - it.value().since > _pendingTimeoutMs; });
    if (_recent.size() > maxRecentKeys) _recent.clear();
    for (int level = 0; level < levels; ++level) {
        Recent& r = _recent[levelKey(level, peer)];
        if (now - r.since > _pendingTimeoutMs) r = {0, now};
        ++r.count;
    }
}

Json Hub::negotiate(const Peer& peer) {
    // A client connects within seconds of negotiating; one that never does (its WebSocket
    // failed) must not hold its place for good.
    dropExpired();
    countNegotiation(peer);
    makeRoom([&peer](const Pending& p) { return p.peer.account == peer.account; }, maxPendingPerAccount);
    if (!peer.address.isEmpty())
        makeRoom([&peer](const Pending& p) { return p.peer.address == peer.address; }, maxPendingPerAddress);

    const QString connectionId = newId();
    const QString token = newId();
    _pending.insert(token, {connectionId, peer, _now()});
    _pendingOrder.append(token);
    Json answer = Json::object();
    answer["negotiateVersion"] = 1;
    answer["connectionId"] = toStd(connectionId);
    answer["connectionToken"] = toStd(token);
    Json transport = Json::object();
    transport["transport"] = "WebSockets";
    transport["transferFormats"] = Json::array({"Text", "Binary"});
    answer["availableTransports"] = Json::array({transport});
    return answer;
}

std::optional<HttpResponse> Hub::checkUpgrade(const HttpRequest& request) const {
    if (request.path != u"/messagehub") return HttpResponse::error(404, QStringLiteral("no WebSocket here"));
    // An expired negotiation is gone even when nobody negotiated since to let it go.
    if (!isLive(request.queryValue(QStringLiteral("id"))))
        return HttpResponse::error(404, QStringLiteral("No Connection with that ID"));
    return std::nullopt;
}

std::optional<Hub::Peer> Hub::pendingPeer(const QString& connectionToken) const {
    if (!isLive(connectionToken)) return std::nullopt;
    return _pending.constFind(connectionToken)->peer;
}

void Hub::adopt(QWebSocket* socket) {
    // Set before the first message is read: a larger one is refused by the library
    // instead of being buffered whole. Binary messages are never used, so their size is bounded the same way.
    socket->setMaxAllowedIncomingMessageSize(maxIncomingBytes);
    socket->setMaxAllowedIncomingFrameSize(maxIncomingBytes);
    socket->setReadBufferSize(maxIncomingBytes);
    const QString token = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    const bool live = isLive(token);
    auto pending = _pending.take(token);
    if (!live) pending = {};
    _pendingOrder.removeOne(token);
    if (pending.connectionId.isEmpty()) {
        // Negotiated connections only; the upgrade check lets nothing else through.
        socket->abort();
        socket->deleteLater();
        return;
    }
    Connection c;
    c.id = pending.connectionId;
    c.peer = pending.peer;
    c.address = socket->peerAddress().toString();
    c.order = ++_adopted;
    c.standing = _standing ? _standing(c.peer) : 0;
    c.socket = socket;
    c.lastHeard.start();
    const QString id = c.id;
    _connections.insert(id, c);
    makeRoomFor(c);
    socket->setParent(this);
    connect(socket, &QWebSocket::textMessageReceived, this, [this, id](const QString& text) { onText(id, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, id] {
        auto it = _connections.find(id);
        if (it == _connections.end()) return;
        if (it->socket) it->socket->deleteLater();
        _connections.erase(it);
        qCInfo(lcBackendHub) << "connection closed" << id;
        emit clientDisconnected(id);
    });
}

std::optional<HttpResponse> Hub::makeRoomForLink(const QString& connectionToken, int budget) {
    const auto newcomer = _pending.find(connectionToken);
    if (newcomer == _pending.end() || newcomer->admitted) return std::nullopt;
    const QString login = newcomer->peer.email.toCaseFolded();
    QHash<QString, int> held;
    int live = 0;
    for (const Connection& c : std::as_const(_connections))
        if (!c.dropping) {
            ++live;
            ++held[c.peer.email.toCaseFolded()];
        }
    for (auto it = _pending.cbegin(); it != _pending.cend(); ++it)
        if (it->admitted && isLive(it.key())) {
            ++live;
            ++held[it->peer.email.toCaseFolded()];
        }
    while (live >= budget) {
        // The newcomer's own login on a tie: refusing it costs no link its computer holds.
        QString most = login;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            if (it.value() > held.value(most)) most = it.key();
        if (most == login) {
            if (_budgetRefusals++ % 1000 == 0)
                qCWarning(lcBackendHub) << "hub links at their share of the descriptors: refused a link of the login"
                                        << "holding the most (" << _budgetRefusals << "so far)";
            return HttpResponse::error(503, QStringLiteral("too many hub connections; try again later"));
        }
        const Connection* newest = nullptr;
        for (const Connection& c : std::as_const(_connections))
            if (!c.dropping && c.peer.email.toCaseFolded() == most && (!newest || c.order > newest->order)) newest = &c;
        if (!newest) break;
        dropToMakeRoom(newest->id);
        --held[most];
        --live;
    }
    newcomer->admitted = true;
    return std::nullopt;
}

QString Hub::deviceKey(const Peer& peer) {
    // Ids a token of no device makes up are one device of their login.
    return peer.email.toCaseFolded() + u'\n' + (peer.knownDevice ? peer.deviceId.toCaseFolded() : QString());
}

void Hub::makeRoomFor(const Connection& newcomer) {
    const QString device = deviceKey(newcomer.peer);
    const QString login = newcomer.peer.email.toCaseFolded();
    const auto count = [this](const std::function<bool(const Connection&)>& among) {
        return std::count_if(_connections.cbegin(), _connections.cend(),
                             [&among](const Connection& c) { return !c.dropping && among(c); });
    };
    const auto sameDevice = [&device](const Connection& c) { return deviceKey(c.peer) == device; };
    while (count(sameDevice) > _limits.maxPerDevice) {
        // A computer reconnecting replaces its own oldest link.
        const Connection* oldest = nullptr;
        for (const Connection& c : std::as_const(_connections))
            if (!c.dropping && sameDevice(c) && c.id != newcomer.id && (!oldest || c.order < oldest->order))
                oldest = &c;
        if (!oldest) break;
        dropToMakeRoom(oldest->id);
    }
    const auto sameLogin = [&login](const Connection& c) { return c.peer.email.toCaseFolded() == login; };
    while (count(sameLogin) > _limits.maxPerLogin) {
        const QString victim = roomFrom(sameLogin, newcomer.id);
        if (victim.isEmpty()) break;
        dropToMakeRoom(victim);
    }
    const QString address = newcomer.address;
    const auto sameAddress = [&address](const Connection& c) { return c.address == address; };
    while (count(sameAddress) > _limits.maxPerAddress) {
        // The login holding the most at this address makes room.
        QHash<QString, int> held;
        QString most;
        for (const Connection& c : std::as_const(_connections)) {
            if (c.dropping || !sameAddress(c)) continue;
            const QString key = c.peer.email.toCaseFolded();
            if (++held[key] > held.value(most)) most = key;
        }
        const QString victim = roomFrom(
            [&](const Connection& c) { return sameAddress(c) && c.peer.email.toCaseFolded() == most; }, newcomer.id);
        if (victim.isEmpty()) break;
        dropToMakeRoom(victim);
    }
}

QString Hub::roomFrom(const std::function<bool(const Connection&)>& among, const QString& newcomer) const {
    struct Held {
        int count = 0;
        qint64 standing = 0;
        bool newcomers = false;
        const Connection* oldest = nullptr;
    };
    QHash<QString, Held> devices;
    for (const Connection& c : std::as_const(_connections)) {
        if (c.dropping || !among(c)) continue;
        Held& h = devices[deviceKey(c.peer)];
        ++h.count;
        h.standing = c.standing;
        h.newcomers = h.newcomers || c.id == newcomer;
        if (c.id != newcomer && (!h.oldest || c.order < h.oldest->order)) h.oldest = &c;
    }
    // The device holding the most; of those holding as many, the one whose computer came
    // latest; the newcomer's own device last.
    const Held* chosen = nullptr;
    for (const Held& h : std::as_const(devices)) {
        if (!h.oldest) continue;
        const auto rank = [](const Held& x) { return std::tuple(!x.newcomers, x.count, x.standing); };
        if (!chosen || rank(h) > rank(*chosen)) chosen = &h;
    }
    return chosen ? chosen->oldest->id : QString();
}

void Hub::dropToMakeRoom(const QString& connectionId) {
    auto it = _connections.find(connectionId);
    if (it == _connections.end()) return;
    qCInfo(lcBackendHub) << "closing connection" << it->id << "of" << it->peer.deviceId << "to make room";
    Json close = Json::object();
    close["type"] = 7;
    close["error"] = "Too many connections of this login or address; this one made room.";
    close["allowReconnect"] = false;
    if (it->handshaken) sendRecord(*it, dumpJson(close));
    // Counted out at once; the socket goes after this turn, as callers may still hold it.
    it->dropping = true;
    if (it->socket) QTimer::singleShot(0, it->socket.data(), &QWebSocket::abort);
}

void Hub::onText(const QString& connectionId, const QString& text) {
    auto it = _connections.find(connectionId);
    if (it == _connections.end()) return;
    Connection& c = *it;
    c.lastHeard.restart();
    c.inbox += text.toUtf8();
    while (true) {
        const qsizetype end = c.inbox.indexOf(recordSeparator);
        if (end < 0) break;
        const QByteArray record = c.inbox.left(end);
        c.inbox.remove(0, end + 1);
        handleRecord(c, record);
        // The handler may have closed and removed the connection.
        if (!_connections.contains(connectionId)) return;
    }
    if (c.inbox.size() > maxIncomingBytes) closeWithError(c, QStringLiteral("Message too large."));
}

void Hub::handleRecord(Connection& c, const QByteArray& record) {
    const auto parsed = parseJson(record);
    if (!c.handshaken) {
        if (!parsed || !parsed->is_object() || textOf(*parsed, "protocol") != u"json" ||
            intOf(*parsed, "version").value_or(0) != 1) {
            Json refusal = Json::object();
            refusal["error"] = "Handshake was canceled: the json protocol of version 1 is required.";
            sendRecord(c, dumpJson(refusal));
            if (c.socket) c.socket->close();
            return;
        }
        c.handshaken = true;
        sendRecord(c, "{}");
        if (!c.closeAtHandshake.isEmpty()) {
            closeWithError(c, c.closeAtHandshake);
            return;
        }
        // The first message after every handshake tells the device its server-side ids.
        Json entry = Json::object();
        entry["DeviceId"] = toStd(c.peer.deviceId);
        entry["AccountId"] = toStd(c.peer.account);
        entry["OriginTenantId"] = defaultTenant;
        entry["UserId"] = toStd(c.peer.userId);
        entry["ConnectionId"] = toStd(c.id);
        Json created = Json::object();
        created["MessageName"] = "NotifyConnectionCreated";
        created["OriginAccountId"] = toStd(c.peer.account);
        created["OriginTenantId"] = defaultTenant;
        created["Connections"] = Json::array({entry});
        Json frame = Json::object();
        frame["type"] = 1;
        frame["target"] = "ReceiveMessage";
        frame["arguments"] = Json::array({dumpJson(created).toStdString()});
        sendRecord(c, dumpJson(frame));
        qCInfo(lcBackendHub) << "connected" << c.id << "account" << c.peer.account << "device" << c.peer.deviceId;
        emit clientConnected(c.id, c.peer.account, c.peer.deviceId);
        return;
    }
    emit recordReceived(c.id, record);
    if (!parsed || !parsed->is_object()) {
        closeWithError(c, QStringLiteral("Connection closed with an error: unreadable message."));
        return;
    }
    switch (intOf(*parsed, "type").value_or(0)) {
        case 6: return;  // ping
        case 7:
            if (c.socket) c.socket->close();
            return;
        case 1:
        case 4: {
            // The application calls no hub method; answer an invocation that waits for a result.
            const QString invocationId = textOf(*parsed, "invocationId");
            if (invocationId.isEmpty()) return;
            Json completion = Json::object();
            completion["type"] = 3;
            completion["invocationId"] = toStd(invocationId);
            completion["error"] = "Unknown hub method.";
            sendRecord(c, dumpJson(completion));
            return;
        }
        default: return;
    }
}

void Hub::sendRecord(Connection& c, const QByteArray& record) {
    if (!c.socket || c.dropping) return;
    c.socket->sendTextMessage(QString::fromUtf8(record + recordSeparator));
    // A client that does not read would make every push pile up here for good. The
    // socket goes after this turn: callers still hold the connection.
    if (c.socket->bytesToWrite() > maxUnsentBytes) {
        qCInfo(lcBackendHub) << "dropping connection" << c.id << "that leaves" << c.socket->bytesToWrite()
                             << "bytes unread";
        c.dropping = true;
        QTimer::singleShot(0, c.socket.data(), &QWebSocket::abort);
    }
}

void Hub::closeWithError(Connection& c, const QString& error) {
    Json close = Json::object();
    close["type"] = 7;
    close["error"] = toStd(error);
    close["allowReconnect"] = false;
    sendRecord(c, dumpJson(close));
    if (c.socket) c.socket->close();
}

void Hub::pushToAccount(const QString& account, const Json& message) {
    sendReceiveMessage(account, QString::fromUtf8(dumpJson(message)));
    emit pushed(account);
}

int Hub::connectionCount(const QString& account) const { return static_cast<int>(connectionIds(account).size()); }

QStringList Hub::connectionIds(const QString& account) const {
    QStringList out;
    for (const auto& c : _connections)
        if (c.handshaken && (account.isEmpty() || c.peer.account == account)) out << c.id;
    return out;
}

// Closing a socket may remove its connection at once, so every loop below walks a copy of the ids.
void Hub::forEach(const QString& account, const std::function<void(Connection&)>& action, bool handshakenOnly) {
    QStringList ids;
    for (const auto& c : _connections)
        if ((c.handshaken || !handshakenOnly) && (account.isEmpty() || c.peer.account == account)) ids << c.id;
    for (const QString& id : ids) {
        auto it = _connections.find(id);
        if (it != _connections.end()) action(*it);
    }
}

void Hub::onPingTick() {
    const int timeout = _clientTimeoutMs;
    forEach(
        QString(),
        [this, timeout](Connection& c) {
            if (timeout > 0 && c.lastHeard.elapsed() > timeout) {
                // A socket that never completed the handshake speaks no hub protocol yet: just close it.
                if (!c.handshaken) {
                    if (c.socket) c.socket->close();
                    return;
                }
                closeWithError(c,
                               QStringLiteral("Server timeout elapsed without receiving a message from the client."));
                return;
            }
            if (_pinging && c.handshaken) sendRecord(c, R"({"type":6})");
        },
        false);
}

void Hub::dropConnections(const QString& account) {
    forEach(
        account,
        [](Connection& c) {
            if (c.socket) c.socket->abort();
        },
        false);
}

void Hub::dropDevice(const QString& deviceId) {
    forEach(
        QString(),
        [&deviceId](Connection& c) {
            if (c.peer.deviceId == deviceId && c.socket) c.socket->abort();
        },
        false);
}

void Hub::closeDevice(const QString& account, const QString& deviceId, const QString& email, const QString& error) {
    const auto theirs = [&](const Peer& peer) {
        return peer.account == account && peer.deviceId.compare(deviceId, Qt::CaseInsensitive) == 0 &&
               peer.email.compare(email, Qt::CaseInsensitive) == 0;
    };
    // A negotiation not yet opened opens nothing now; a link still in its handshake hears why.
    for (const QString& token : QStringList(_pendingOrder)) {
        if (!theirs(_pending.value(token).peer)) continue;
        _pending.remove(token);
        _pendingOrder.removeOne(token);
    }
    forEach(
        account,
        [&](Connection& c) {
            if (!theirs(c.peer)) return;
            if (c.handshaken)
                closeWithError(c, error);
            else
                c.closeAtHandshake = error;
        },
        false);
}

void Hub::sendClose(const QString& account, const QString& error, bool allowReconnect) {
    Json close = Json::object();
    close["type"] = 7;
    if (!error.isEmpty()) close["error"] = toStd(error);
    close["allowReconnect"] = allowReconnect;
    forEach(account, [this, &close](Connection& c) {
        sendRecord(c, dumpJson(close));
        if (c.socket) c.socket->close();
    });
}

void Hub::sendReceiveMessage(const QString& account, const QString& text) {
    Json frame = Json::object();
    frame["type"] = 1;
    frame["target"] = "ReceiveMessage";
    frame["arguments"] = Json::array({toStd(text)});
    sendRawRecord(account, dumpJson(frame));
}

void Hub::sendRawText(const QString& account, const QByteArray& text) {
    forEach(account, [&text](Connection& c) {
        if (c.socket) c.socket->sendTextMessage(QString::fromUtf8(text));
    });
}

void Hub::sendRawRecord(const QString& account, const QByteArray& record) {
    forEach(account, [this, &record](Connection& c) { sendRecord(c, record); });
}

}  // namespace corvane::backend
