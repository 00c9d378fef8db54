/*
 * Holds one hub client at a time and turns its signals into link states, session ends and history
 * re-seeds. prepareSession() stores the token that connect() and the hub's token callback read, so
 * it comes first; connect() then builds a new client, wires it and awaits its start. Drops and
 * reconnects feed the shared health object, which the retry policy is also given. The expiry
 * check, run by a timer and on drops, either asks for a refresh or reports the session expired.
 * Re-seeds share one in-flight mark and one timestamp with the seeds run from outside.
 */
#include "services/hub/hub_connection_service.h"

#include "platform/exception_text.h"
#include "platform/hub/hub_negotiation.h"
#include "platform/unawaited_task.h"
#include "services/app/ids.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_refresher.h"
#include "services/cloud/reconnect_health.h"
#include "services/hub/hub_identity.h"
#include "services/hub/kiosk_retry_policy.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace corvane::services {

namespace {

// The timer lives in the coroutine's frame, so it lasts exactly as long as the wait.
QCoro::Task<void> timerWait(std::chrono::milliseconds wait) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await qCoro(&timer).waitForTimeout();
}

}  // namespace

HubConnectionService::HubConnectionService(ReconnectHealth& health, std::shared_ptr<platform::NetTimeClient> http,
                                           QUrl hubUrl, TokenRefresher* refresher, Log log, QObject* parent)
    : QObject(parent),
      _health(health),
      _http(std::move(http)),
      _hubUrl(std::move(hubUrl)),
      _refresher(refresher),
      _log(std::move(log)),
      _clock([] { return QDateTime::currentDateTime(); }),
      _random([](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); }),
      _wait(timerWait) {
    // Only set up here; connect() starts the timer once a link stands.
    _expiryTimer.setInterval(kExpiryCheckInterval);
    QObject::connect(&_expiryTimer, &QTimer::timeout, this, &HubConnectionService::checkExpiry);
}

HubConnectionService::~HubConnectionService() {
    // Ended first, so a coroutine that resumes later sees it and leaves the members alone. The hub
    // is silenced before its stop, so no closed report reaches an object being destroyed.
    _life.end();
    if (_hub) {
        _hub->disconnect(this);
        _hub->stop();
    }
}

QDateTime HubConnectionService::_now() const { return _clock(); }

void HubConnectionService::_report(HubLinkState state) { emit stateReported(state); }

QString HubConnectionService::prepareSession(const QString& deviceId, const QString& fallbackAccount,
                                             const QString& token) {
    _jwt = token;
    // The flag keeps the refresher connected once, however many sessions are prepared; a second
    // connection would run the handler twice for each token.
    if (!_refreshListening && _refresher) {
        _refreshListening = true;
        QObject::connect(_refresher, &TokenRefresher::currentChanged, this, &HubConnectionService::onTokenRefreshed);
    }
    const auto claim = AuthService::extractAccountUid(token);
    if (!claim || claim->isEmpty())
        _log(QStringLiteral(
                 "⚠️ outseta:accountUid missing from JWT — using fallback account (\"%1\"). §9 defect B: "
                 "boot supplies last_account_v1, login supplies item1.")
                 .arg(fallbackAccount));
    // When this throws for want of an account, the account and device of the previous session stay
    // as they were; only the token is already the new one.
    const QString account = resolveGroupingAccount(claim, fallbackAccount);
    _account = account;
    _deviceId = deviceId;
    return account;
}

QCoro::Task<void> HubConnectionService::connect(QString deviceId, QString email, QString account) {
    const platform::LifeWatch life = _life.watch();
    HubIdentity identity;
    const auto claimedEmail = _jwt ? AuthService::extractEmail(*_jwt) : std::nullopt;
    // The email in the token wins; the argument serves only when the claim is absent or empty.
    identity.email = claimedEmail && !claimedEmail->isEmpty() ? *claimedEmail : email;
    identity.account = account;
    identity.deviceId = deviceId;
    identity.connectionId = newGuid();
    _hubAddress = hubAddressWithIdentity(_hubUrl, identity);

    _report(HubLinkState::connecting);
    // The address without its query: the token and the identity stay out of every log.
    _log(QStringLiteral("Connecting to %1 (account=%2, tenant=%3, device=%4)…")
             .arg(platform::loggableHubAddress(_hubUrl), account, QString::fromLatin1(HubIdentity::kTenant), deviceId));

    // A new link: what ended the last one is not this one's end.
    _endedBecause.reset();
    _endReported = false;
    platform::HubConnection::Options options;
    options.url = _hubAddress;
    // Asked on every attempt, so reconnects carry the refreshed token, never the first one.
    options.accessTokenFactory = [this] { return _jwt.value_or(QString()); };
    options.retryPolicy = std::make_shared<KioskRetryPolicy>(_health);
    options.reconnectAfterServerClose = true;
    // Reconnecting cannot bring back a session the backend ended: the link closes for good
    // and the session ends at once, instead of retrying without end.
    options.closeIsFinal = [this](const QString& error) {
        // The reason is noted before the close is declared final, because handleClosed() reads it
        // to tell an ended session from an ordinary drop.
        if (!closedForAnotherLogin(error)) return false;
        _endedBecause = SessionEndReason::signedInElsewhere;
        return true;
    };
    options.refusalIsFinal = [this](int status) {
        if (status != 403) return false;
        // A reason already learnt is kept, so a 403 that follows a hand-over to another login does
        // not turn it into an expiry.
        if (!_endedBecause) _endedBecause = SessionEndReason::expired;
        return true;
    };
    // Runs after the settings above, so it can override each of them, and before the client is
    // built from them.
    if (_tuning) _tuning(options);
    if (_hub) {
        // The old client is silenced before it stops; its closed report would otherwise be taken
        // for an end of the new link.
        _hub->disconnect(this);
        _hub->stop();
    }
    _hub = std::make_unique<platform::HubConnection>(options, _http);
    platform::HubConnection* hub = _hub.get();
    // Handlers are attached before the start, so a message or a close during it is not missed.
    hub->on(QStringLiteral("ReceiveMessage"),
            [this](const models::Json& arguments) { emit receiveMessage(arguments); });
    QObject::connect(hub, &platform::HubConnection::closed, this, &HubConnectionService::handleClosed);
    QObject::connect(hub, &platform::HubConnection::reconnecting, this, &HubConnectionService::handleReconnecting);
    QObject::connect(hub, &platform::HubConnection::reconnected, this, &HubConnectionService::handleReconnected);

    std::exception_ptr failure;
    try {
        co_await hub->start();
    } catch (...) {
        // Kept instead of handled here, so the life check below comes before any member is used.
        failure = std::current_exception();
    }
    if (!life.alive()) {
        // The caller still learns of the failure although this service is gone; only the reports
        // are left out.
        if (failure) std::rethrow_exception(failure);
        co_return;
    }
    if (failure) {
        _report(HubLinkState::failed);
        _log(QStringLiteral("CONNECT FAILED: ") + platform::exceptionText(failure));
        std::rethrow_exception(failure);
    }
    _report(HubLinkState::connected);
    _health.connectSucceeded();
    _log(QStringLiteral("CONNECTED (state=Connected). Waiting for NotifyConnectionCreated…"));
    // Until this is set checkExpiry() does nothing, so a token that runs out before the first link
    // is not reported.
    _connectedOnce = true;
    _expiryTimer.start();
}

QCoro::Task<void> HubConnectionService::disconnect() {
    _expiryTimer.stop();
    if (_hub) {
        // Our own stop is no episode of instability: its closed report is not heard.
        _hub->disconnect(this);
        _hub->stop();
        // A deferred re-seed looks at this pointer when its time comes and gives up once it is
        // null.
        _hub.reset();
    }
    _report(HubLinkState::disconnected);
    _log(QStringLiteral("Disconnected."));
    co_return;
}

void HubConnectionService::handleReconnecting(const QString& error) {
    _report(HubLinkState::reconnecting);
    _noteEpisode(QStringLiteral("onreconnecting: ") + (error.isEmpty() ? QStringLiteral("(no error)") : error));
    // Notices at the drop a token that ran out, instead of up to 60 s later at the next timer
    // tick.
    checkExpiry();
}

void HubConnectionService::handleClosed(const QString& error) {
    _report(HubLinkState::disconnected);
    _noteEpisode(QStringLiteral("onclose: ") + (error.isEmpty() ? QStringLiteral("(no error)") : error));
    // The exchange marks the end as reported and yields the old value, so only the first close
    // with a reason gets in. It is evaluated only when a reason exists, so an ordinary close
    // leaves the mark unset.
    if (_endedBecause && !std::exchange(_endReported, true)) {
        _expiryTimer.stop();
        _log(_endedBecause == SessionEndReason::signedInElsewhere
                 ? QStringLiteral("Session ended: this computer was signed in with another login.")
                 : QStringLiteral("Session ended: the hub refused this computer (HTTP 403)."));
        emit sessionEnded(*_endedBecause);
        return;
    }
    checkExpiry();
}

bool HubConnectionService::closedForAnotherLogin(const QString& error) {
    return error.contains(QLatin1String("signed in with another login"), Qt::CaseInsensitive);
}

// The re-seed decision comes before the signal, so when one starts at once, listeners already find
// the in-flight mark set.
void HubConnectionService::handleReconnected(const QString& connectionId) {
    _report(HubLinkState::connected);
    _health.connectSucceeded();
    _log(QStringLiteral("onreconnected: ") + connectionId);
    _reseedOnReconnect();
    emit reconnected(connectionId);
}

void HubConnectionService::_noteEpisode(QString line) {
    const int before = _health.level();
    const int after = _health.episodeStarted();
    // The suffix appears only when this episode moved the level, for instance " [instability 0 ->
    // 1, episode 2]".
    if (before != after)
        line +=
            QStringLiteral(" [instability %1 -> %2, episode %3]").arg(before).arg(after).arg(_health.episodeCount());
    _log(line);
}

void HubConnectionService::checkExpiry() {
    if (_expiryReported) return;
    if (!_jwt || !_connectedOnce) return;
    if (!AuthService::isExpired(*_jwt, _now().toSecsSinceEpoch())) return;
    // The reported flag stays unset on this path, so while the token remains expired, each timer
    // tick asks for a refresh again.
    if (_refresher && _refresher->canRefresh()) {
        // The fresh token comes back through onTokenRefreshed.
        platform::startUnawaited(_refresher->ensureFresh(true), QStringLiteral("hub connection: token refresh"));
        return;
    }
    // Set before the signal, so a listener that leads back into this check does not get a second
    // report.
    _expiryReported = true;
    _expiryTimer.stop();
    _log(QStringLiteral("Session token EXPIRED — re-login required."));
    emit sessionExpired();
}

void HubConnectionService::onTokenRefreshed(const QString& token) {
    // An empty token never replaces a usable one, and a refresh that arrives before a session was
    // prepared is ignored.
    if (!token.isEmpty() && _jwt) _jwt = token;
}

void HubConnectionService::seedFinished(bool ran) {
    // Only a seed that ran starts the cooldown. After a failed one the next reconnect may seed
    // without waiting.
    if (ran) _lastHistorySeedAt = _now();
    _seedInFlight = false;
}

void HubConnectionService::_reseedOnReconnect() {
    if (!_seedPass) return;
    if (_seedInFlight) {
        _log(QStringLiteral("reconnect re-seed skipped: a seed is already in flight."));
        return;
    }
    const qint64 cooldownMs = std::chrono::milliseconds(kReseedCooldown).count();
    // Without an earlier seed the full cooldown counts as passed, so the re-seed starts now.
    const qint64 sinceSeedMs = _lastHistorySeedAt ? _lastHistorySeedAt->msecsTo(_now()) : cooldownMs;
    if (sinceSeedMs < cooldownMs) {
        // The last seed was read before the link dropped: the pages sent meanwhile are in no
        // seed yet, so one runs when the cooldown ends. Reconnects within it share that one.
        _log(QStringLiteral("reconnect re-seed deferred: within 30s cooldown."));
        const QDateTime asked = _now();
        // A seed 12 s ago leaves 30000 - 12000 = 18000 ms. If the clock was set back 5 s behind
        // the seed, the difference is -5000 and would give 35000; the clamp holds it to 30000.
        const qint64 leftMs = std::clamp<qint64>(cooldownMs - sinceSeedMs, 0, cooldownMs);
        // Passing this as context drops the timer when the service is destroyed, so the captured
        // pointer cannot dangle.
        QTimer::singleShot(std::chrono::milliseconds(leftMs), this, [this, asked] {
            if (!_hub || !_seedPass) return;
            // Several reconnects within the cooldown each leave a timer. The first to fire marks a
            // seed in flight; a later one stops at that mark, or at a seed time not older than its
            // own reconnect.
            if (_seedInFlight || (_lastHistorySeedAt && *_lastHistorySeedAt >= asked)) {
                _log(QStringLiteral("reconnect re-seed skipped: a seed ran since."));
                return;
            }
            _log(QStringLiteral("reconnect re-seed: backfilling missed history …"));
            // Marked before the coroutine begins, so its random wait counts as in flight too and
            // another reconnect cannot start a second seed.
            seedStarted();
            platform::startUnawaited(_runReseed(), QStringLiteral("hub connection service: _runReseed"));
        });
        return;
    }
    _log(QStringLiteral("reconnect re-seed: backfilling missed history …"));
    seedStarted();
    platform::startUnawaited(_runReseed(), QStringLiteral("hub connection service: _runReseed"));
}

QCoro::Task<void> HubConnectionService::_runReseed() {
    const platform::LifeWatch life = _life.watch();
    // The bound is exclusive, so the added one makes the range 0 to 3000 ms inclusive.
    const std::chrono::milliseconds jitter(_random(kReseedJitterMaxMs + 1));
    Wait wait = _wait;
    co_await wait(jitter);
    if (!life.alive()) co_return;
    // Read after the wait, so a pass replaced meanwhile is the one that runs; the copy then
    // outlives a further change of the member.
    SeedPass pass = _seedPass;
    bool ran = false;
    try {
        ran = co_await pass();
    } catch (...) {
        // A throwing pass counts as not run. Swallowing the exception lets seedFinished() clear
        // the in-flight mark, which would otherwise block later re-seeds.
        ran = false;
    }
    if (!life.alive()) co_return;
    seedFinished(ran);
}

}  // namespace corvane::services
