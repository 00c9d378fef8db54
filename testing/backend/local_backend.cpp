#include "backend/local_backend.h"

#include "backend/device_handover.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

Q_LOGGING_CATEGORY(lcBackend, "corvane.backend")

namespace corvane::backend {

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

QString RecordedRequest::messageName() const {
    const auto j = parseJson(body);
    return j ? textOf(*j, "MessageName") : QString();
}

LocalBackend::LocalBackend(BackendSettings settings, QObject* parent)
    : QObject(parent),
      _settings(std::move(settings)),
      _tokens(_settings.tokenSecret.isEmpty() ? TokenService::randomSecret() : _settings.tokenSecret),
      _context{_state,
               _tokens,
               _hub,
               [this] { return baseUrl(); },
               [this](const Json& record) { persist(record); },
               _settings.activityLimits,
               _settings.heartbeatLimits,
               _settings.setupLimits,
               !_settings.statePath.isEmpty(),
               {},
               _settings.clock,
               {}},
      _commands(_context),
      _queries(_context),
      _accountRoutes(_context),
      _stateFile(_settings.statePath) {
    _clock.start();
    if (_context.persisting)
        _context.push = [this](const QString& account, const Json& message) { holdPush(account, message); };
    _tokens.setAccessTtlSeconds(_settings.accessTokenTtlSeconds);
    _hub.setPingIntervalMs(_settings.pingIntervalMs);
    _hub.setClientTimeoutMs(_settings.clientTimeoutMs);
    _server.setMaxBodyBytes(_settings.maxBodyBytes);
    _server.setHandler([this](const HttpRequest& r, const HttpReply& reply) { onRequest(r, reply); });
    _server.setLimits(_settings.httpLimits);
    _server.setUpgradeCheck([this](const HttpRequest& r) { return checkUpgrade(r); });
    _server.setCallerCheck([this](const HttpRequest& r) { return callerOf(r); });
    _server.setLargeAnswerCheck([](const HttpRequest& r) { return mayAnswerLarge(r); });
    _hub.setLimits(_settings.hubLimits);
    _hub.setStanding([this](const Hub::Peer& peer) { return standingOf(peer); });
    connect(&_server, &HttpServer::requestReceived, this, &LocalBackend::record);
    connect(&_server, &HttpServer::webSocketAccepted, &_hub, &Hub::adopt);
    // A computer's hub link is it speaking too, and while one is open its row stays.
    connect(&_hub, &Hub::clientConnected, this, &LocalBackend::hubLinked);
    connect(&_hub, &Hub::recordReceived, this, [this](const QString& id, const QByteArray&) { hubHeard(id); });
    connect(&_hub, &Hub::clientDisconnected, this, &LocalBackend::hubUnlinked);
    _context.linked = [this](const QString& account, const QString& deviceId) {
        return _linkedDevices.contains(account + u'\n' + deviceId.toCaseFolded());
    };
    _silenceSweep.setInterval(3600 * 1000);
    connect(&_silenceSweep, &QTimer::timeout, this, &LocalBackend::forgetSilentDevices);
    // The program ends through the application's quit; the last changes are written then too.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &LocalBackend::flushState);
}

LocalBackend::~LocalBackend() {
    _server.close();
    flushState();
}

std::optional<HttpResponse> LocalBackend::checkUpgrade(const HttpRequest& r) {
    if (r.path != u"/messagehub") return _hub.checkUpgrade(r);
    // The WebSocket request carries the token again; it is checked like every other request.
    QString why;
    const auto claims = _tokens.verify(r.queryValue(QStringLiteral("access_token")), &why);
    if (!claims) return HttpResponse::error(401, why);
    if (auto refusal = _hub.checkUpgrade(r)) return refusal;
    // Only the login that negotiated, for the account it negotiated, may take the connection.
    const auto peer = _hub.pendingPeer(r.queryValue(QStringLiteral("id")));
    const bool sameLogin = peer && claims->email.trimmed().compare(peer->email, Qt::CaseInsensitive) == 0;
    const bool sameAccount =
        peer && (claims->accountUid.isEmpty() ? _state.membership(claims->email, peer->account) != nullptr
                                              : claims->accountUid == peer->account);
    if (!sameLogin || !sameAccount)
        return HttpResponse::error(403, QStringLiteral("the connection was negotiated by another login"));
    return _hub.makeRoomForLink(r.queryValue(QStringLiteral("id")), _server.hubSocketBudget());
}

HttpCaller LocalBackend::callerOf(const HttpRequest& head) const {
    // The budgets of a caller that proved a login are the login's, whichever computer or
    // address it uses; a caller without a valid token is its address.
    QString token = head.bearer();
    if (token.isEmpty()) token = head.queryValue(QStringLiteral("access_token"));
    if (!token.isEmpty())
        if (const auto claims = _tokens.verify(token))
            return {QStringLiteral("login ") + claims->email.trimmed().toCaseFolded(), true};
    return {QStringLiteral("address ") + head.remoteAddress, false};
}

bool LocalBackend::mayAnswerLarge(const HttpRequest& r) {
    // The histories, the boards and the statistics: large, or costly to count. A query body is a
    // few hundred bytes; one far larger is not read twice to tell.
    if (r.method == "POST" && r.path == u"/query") {
        if (r.body.size() > 4096) return true;
        const auto body = parseJson(r.body);
        const QString name = body && body->is_object() ? textOf(*body, "MessageName") : QString();
        return name != u"QueryChannelList" && name != u"QueryDevice" && name != u"QueryDeviceName";
    }
    return r.method == "GET" && r.path == u"/v1/account/activity";
}

qint64 LocalBackend::standingOf(const Hub::Peer& peer) {
    // A computer keeps its hub links longer the earlier its row was made by itself.
    Account* account = _state.account(peer.account);
    const Device* device = account && peer.knownDevice ? account->device(peer.deviceId) : nullptr;
    return device && device->bound ? device->since : std::numeric_limits<qint64>::max();
}

bool LocalBackend::loadSeed(const Json& seed, QString* error) {
    OfficeState loaded;
    if (!loaded.load(seed, error)) return false;
    _state = loaded;
    if (!_settings.statePath.isEmpty() && QFileInfo::exists(_settings.statePath)) {
        const auto saved = StateFile::read(_settings.statePath, error);
        OfficeState restored;
        if (!saved || !restored.load(saved->snapshot, error)) {
            if (error) *error = QStringLiteral("state file unreadable: ") + _settings.statePath;
            return false;
        }
        int skipped = saved->skipped;
        for (const Json& record : saved->records) {
            QString why;
            if (applyRecord(restored, record, &why)) continue;
            ++skipped;
            qCWarning(lcBackend) << "skipped a change in the state file:" << why;
        }
        if (skipped > 0) qCWarning(lcBackend) << "skipped" << skipped << "unreadable changes in the state file";
        _state = restored;
        _stateFile.adopt(*saved);
        applyPasswords(loaded);  // the state file holds no passwords
    }
    if (!_settings.passwordOverride.isEmpty())
        for (Login& l : _state.logins) l.password = _settings.passwordOverride;
    return true;
}

void LocalBackend::applyPasswords(const OfficeState& seed) {
    for (Login& l : _state.logins)
        for (const Login& s : seed.logins)
            if (s.email.compare(l.email, Qt::CaseInsensitive) == 0) l.password = s.password;
    // Logins only the seed knows are added, so a newer seed can bring new people.
    for (const Login& s : seed.logins)
        if (!_state.login(s.email)) _state.logins << s;
}

bool LocalBackend::loadSeedFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    const auto seed = parseJson(file.readAll(), maxStateDepth);
    if (!seed) {
        if (error) *error = path + QStringLiteral(" is not JSON");
        return false;
    }
    return loadSeed(*seed, error);
}

void LocalBackend::setClock(std::function<qint64()> epochMs) { _context.clockMs = std::move(epochMs); }

int LocalBackend::forgetSilentDevices() { return DeviceHandover(_context).forgetSilent(); }

void LocalBackend::hubLinked(const QString& connectionId, const QString& account, const QString& deviceId) {
    _links.insert(connectionId, {account, deviceId});
    ++_linkedDevices[account + u'\n' + deviceId.toCaseFolded()];
    hubHeard(connectionId);
}

void LocalBackend::hubHeard(const QString& connectionId) {
    const auto it = _links.constFind(connectionId);
    if (it == _links.constEnd()) return;
    Account* account = _state.account(it->first);
    Device* device = account ? account->device(it->second) : nullptr;
    if (device) _context.heard(*account, *device);
}

void LocalBackend::hubUnlinked(const QString& connectionId) {
    const auto link = _links.take(connectionId);
    const QString key = link.first + u'\n' + link.second.toCaseFolded();
    if (link.first.isEmpty() || --_linkedDevices[key] > 0) return;
    _linkedDevices.remove(key);
}

bool LocalBackend::start(QString* error) {
    if (!_settings.statePath.isEmpty()) _stateFile.makePrivate();
    // Rows of older state files were never heard from: their time starts now.
    for (Account& a : _state.accounts)
        for (Device& d : a.devices)
            if (d.heardAt == 0) d.heardAt = _context.nowMs();
    forgetSilentDevices();
    _silenceSweep.start();
    if (!_server.listen(_settings.host, _settings.port, error)) return false;
    qCInfo(lcBackend) << "serving on" << baseUrl();
    return true;
}

quint16 LocalBackend::port() const { return _server.port(); }

QString LocalBackend::baseUrl() const {
    if (!_settings.publicBase.isEmpty()) return _settings.publicBase;
    QString host = _settings.host.toString();
    if (_settings.host.protocol() == QAbstractSocket::IPv6Protocol) host = u'[' + host + u']';
    return QStringLiteral("http://%1:%2").arg(host).arg(port());
}

QString LocalBackend::issueAccessToken(const QString& email, const QString& accountUid,
                                       std::optional<qint64> ttlSeconds, const QString& deviceId) {
    return _tokens.issueAccess(email, accountUid, baseUrl(), ttlSeconds, false, deviceId);
}

void LocalBackend::setRouteRule(const QString& route, const RouteRule& rule) { _rules.insert(route, rule); }
void LocalBackend::clearRouteRules() { _rules.clear(); }

void LocalBackend::setDeviceCut(const QString& deviceId, bool cut) {
    if (!cut) {
        _cutDevices.remove(deviceId);
        return;
    }
    _cutDevices.insert(deviceId);
    _hub.dropDevice(deviceId);
}
void LocalBackend::setDateHeader(std::optional<QDateTime> date) { _server.setDateHeader(std::move(date)); }
void LocalBackend::setAgeHeader(std::optional<QByteArray> age) { _server.setAgeHeader(std::move(age)); }

QList<RecordedRequest> LocalBackend::requestsTo(const QString& path) const {
    QList<RecordedRequest> out;
    for (const auto& r : _recorded)
        if (r.path == path) out << r;
    return out;
}

qsizetype LocalBackend::recordedSize(const RecordedRequest& r) {
    qsizetype n = r.method.size() + r.target.size() + r.path.size() * 2 + r.body.size();
    for (const auto& [key, value] : r.headers) n += key.size() + value.size();
    return n;
}

void LocalBackend::setRecording(bool on) { _settings.recordRequests = on; }

void LocalBackend::setRecordBodies(bool on) { _settings.recordBodies = on; }

void LocalBackend::clearRequests() {
    _recorded.clear();
    _recordedBytes = 0;
}

void LocalBackend::record(const HttpRequest& r) {
    if (!_settings.recordRequests) return;
    RecordedRequest rec{
        r.method,     r.target,        r.path, r.headers, _settings.recordBodies ? r.body : QByteArray(),
        r.receivedAt, _clock.elapsed()};
    // A single request larger than the whole budget is kept without its body.
    if (recordedSize(rec) > _settings.maxRecordedBytes) rec.body.clear();
    _recordedBytes += recordedSize(rec);
    _recorded << rec;
    const qsizetype keep = std::max<qsizetype>(1, _settings.maxRecordedRequests);
    while (_recorded.size() > 1 && (_recorded.size() > keep || _recordedBytes > _settings.maxRecordedBytes))
        _recordedBytes -= recordedSize(_recorded.takeFirst());
    emit requestRecorded(rec);
}

std::optional<RouteRule> LocalBackend::takeRule(const HttpRequest& r) {
    if (_rules.isEmpty()) return std::nullopt;
    QStringList keys;
    // The body is read for its message's name only when a rule names one on this route: a
    // board or a state can be megabytes, and most requests meet no rule.
    const QString messagePrefix = r.path + u'#';
    const auto namesMessage = [&] {
        return std::any_of(_rules.keyBegin(), _rules.keyEnd(),
                           [&](const QString& key) { return key.startsWith(messagePrefix); });
    };
    if (r.method == "POST" && (r.path == u"/command" || r.path == u"/query") && namesMessage())
        if (const auto body = parseJson(r.body)) keys << messagePrefix + textOf(*body, "MessageName");
    keys << r.path << QStringLiteral("*");
    for (const QString& key : keys) {
        auto it = _rules.find(key);
        if (it == _rules.end()) continue;
        RouteRule rule = *it;
        if (it->times > 0 && --it->times == 0) _rules.erase(it);
        return rule;
    }
    return std::nullopt;
}

void LocalBackend::onRequest(const HttpRequest& r, const HttpReply& reply) {
    const auto rule = takeRule(r);
    if (rule && rule->hang) return;  // the client waits until it gives up
    if (rule && rule->drop) {
        reply.drop();
        return;
    }
    if (rule && rule->park) {
        _parked.append({reply, rule->status != 0 ? HttpResponse::json(rule->status, rule->body) : route(r)});
        emit answerParked();
        return;
    }
    if (rule && rule->hold) {
        RouteRule taken = *rule;
        taken.hold = false;
        _heldRequests.append({r, reply, taken});
        emit requestHeld();
        return;
    }
    if (rule && rule->delayMs > 0) {
        QTimer::singleShot(rule->delayMs, this, [this, r, reply, rule] { answer(r, reply, rule); });
        return;
    }
    answer(r, reply, rule);
}

int LocalBackend::releaseHeldRequests(int most) {
    int taken = 0;
    const qsizetype count = std::clamp<qsizetype>(most, 0, _heldRequests.size());
    const QList<HeldRequest> released = _heldRequests.first(count);
    _heldRequests.remove(0, count);
    for (const HeldRequest& held : released) {
        if (held.reply.refuseIfClientLeft()) continue;
        ++taken;
        answer(held.request, held.reply, held.rule);
    }
    return taken;
}

QStringList LocalBackend::heldRequestNames() const {
    QStringList names;
    for (const HeldRequest& held : _heldRequests) {
        QString name = QString::fromLatin1(held.request.method) + u' ' + held.request.path;
        if (held.request.method == "POST" && (held.request.path == u"/command" || held.request.path == u"/query"))
            if (const auto body = parseJson(held.request.body)) name += u'#' + textOf(*body, "MessageName");
        names << name;
    }
    return names;
}

int LocalBackend::releaseParkedAnswers() {
    const auto parked = std::exchange(_parked, {});
    for (const auto& [reply, response] : parked) reply.send(response);
    return static_cast<int>(parked.size());
}

void LocalBackend::answer(const HttpRequest& r, const HttpReply& reply, const std::optional<RouteRule>& rule) {
    // Decided before it is applied: its client could no longer be told whether it was.
    if (reply.refuseIfClientLeft()) return;
    if (rule && rule->status != 0) {
        reply.send(
            HttpResponse::json(rule->status, rule->body.isEmpty() ? QByteArray(R"({"error":"forced"})") : rule->body));
        return;
    }
    const HttpResponse response = route(r);
    if (_writeQueued) {
        // A change waits for the disk; so does every answer behind it, lest it reveal the change first.
        _held.append({reply, response});
        return;
    }
    reply.send(response);
}

HttpResponse LocalBackend::route(const HttpRequest& r) {
    if (r.path == u"/messagehub") {
        if (r.method == "HEAD") return HttpResponse::text(200, {});
        return HttpResponse::error(400, QStringLiteral("Connection ID required"));
    }
    if (r.path == u"/messagehub/negotiate" && r.method == "POST") return negotiate(r);
    if (r.path == u"/command" && r.method == "POST") return _commands.handle(r);
    if (r.path == u"/query" && r.method == "POST") return _queries.handle(r);
    if (auto answer = _accountRoutes.handle(r)) return *answer;
    return HttpResponse::error(404, QStringLiteral("no such route"));
}

HttpResponse LocalBackend::negotiate(const HttpRequest& r) {
    QString why;
    const auto claims = _tokens.verify(r.queryValue(QStringLiteral("access_token")), &why);
    if (!claims) return HttpResponse::error(401, why);
    const Login* login = _state.login(claims->email);
    if (!login) return HttpResponse::error(401, QStringLiteral("unknown login"));
    const auto identityBytes = QByteArray::fromBase64Encoding(r.queryValue(QStringLiteral("identity")).toLatin1(),
                                                              QByteArray::AbortOnBase64DecodingErrors);
    const auto identity = identityBytes ? parseJson(*identityBytes) : std::nullopt;
    if (!identity || !identity->is_object()) return HttpResponse::error(400, QStringLiteral("identity unreadable"));
    const QString account = textOf(*identity, "Account");
    const QString device = textOf(*identity, "DeviceId");
    if (account.isEmpty() || device.isEmpty()) return HttpResponse::error(400, QStringLiteral("identity incomplete"));
    if (account.size() > _settings.setupLimits.maxIdChars || device.size() > _settings.setupLimits.maxIdChars)
        return HttpResponse::error(413, QStringLiteral("identity too long"));
    // A token issued to a device connects that device only.
    if (!claims->deviceId.isEmpty() && device.compare(claims->deviceId, Qt::CaseInsensitive) != 0)
        return HttpResponse::error(403, QStringLiteral("the token belongs to another device"));
    if (_cutDevices.contains(device)) return HttpResponse::error(503, QStringLiteral("device unreachable"));
    if (!_state.membership(login->email, account))
        return HttpResponse::error(403, QStringLiteral("not a member of this account"));
    // Only the login holding a computer connects as it: not a login that passed it on, not a
    // token of no device naming another's.
    const Device* added = _state.account(account)->device(device);
    if (added && added->ownerLogin.compare(login->email, Qt::CaseInsensitive) != 0)
        return HttpResponse::error(403, QStringLiteral("the device belongs to another login"));
    // A token of no device may name any id no other login holds: only a device its login added
    // is taken for a device of its own at the cap of pending negotiations (the application's
    // devices sign in with tokens of their own device).
    const bool known = !claims->deviceId.isEmpty() || added;
    return HttpResponse::json(
        200, dumpJson(_hub.negotiate({account, device, login->email, login->userId, r.remoteAddress, known})));
}

void LocalBackend::persist(const Json& record) {
    if (_settings.statePath.isEmpty()) return;
    // Written on the next turn, before the answers: a page answered 200 survives a kill, and
    // the changes of the requests that arrived together share one write.
    _pendingRecords << dumpJson(record);
    queueWrite();
}

void LocalBackend::holdPush(const QString& account, const Json& message) {
    // A push tells other devices of a change: it goes once the change is on disk, so a
    // kill cannot lose what they were already told.
    _heldPushes.append({account, message});
    queueWrite();
}

void LocalBackend::queueWrite() {
    if (_writeQueued) return;
    _writeQueued = true;
    QTimer::singleShot(0, this, &LocalBackend::writeAndRelease);
}

void LocalBackend::writeAndRelease() {
    if (!_writeQueued) return;
    _writeQueued = false;
    if (!_pendingRecords.isEmpty()) writeState();
    for (const auto& [account, message] : std::exchange(_heldPushes, {})) _hub.pushToAccount(account, message);
    for (const auto& [reply, response] : std::exchange(_held, {})) reply.send(response);
    // The whole file is rewritten after the answers went, and seldom: its cost is spread
    // over the changes that made the records outgrow it.
    if (_stateFile.wantsSnapshot() && !_snapshotQueued) {
        _snapshotQueued = true;
        QTimer::singleShot(0, this, [this] {
            _snapshotQueued = false;
            if (_stateFile.wantsSnapshot()) writeSnapshot();
        });
    }
}

void LocalBackend::flushState() {
    writeAndRelease();
    if (!_settings.statePath.isEmpty() && _stateFile.hasRecords()) writeSnapshot();
}

void LocalBackend::writeState() {
    const QList<QByteArray> records = std::exchange(_pendingRecords, {});
    ++_stateWrites;
    // The first change of a new file writes the whole state, which holds it.
    if (_stateFile.hasSnapshot())
        _stateFile.append(records);
    else
        writeSnapshot();
    emit stateWritten();
}

void LocalBackend::writeSnapshot() { _stateFile.writeSnapshot(snapshotOf(_state)); }

}  // namespace corvane::backend
