/*
 * Keeps the stored access and refresh tokens usable by posting to the account service and writing
 * the answer back. A refresh or an exchange reads the store, sends one request, then reads the
 * store again and applies the answer only if the session is still the one the request was made
 * for. The two kinds run in separate flights but share one failure time, so a failure of either
 * holds both back. The object can be destroyed during a co_await, so the steps check a life watch
 * on resuming before they use members again.
 */
#include "services/auth/token_refresher.h"

#include "models/core/jwt_claims.h"
#include "services/auth/token_log.h"
#include "services/auth/token_store.h"

#include <QLoggingCategory>
#include <QtNumeric>

namespace corvane::services {

namespace {

using models::Json;

// Both strings are non-empty once readPair hands a pair out, so callers store them without
// checking again.
struct Pair {
    QString access;
    QString refresh;
};

// Both tokens of an answer, when both are there and non-empty.
std::optional<Pair> readPair(const std::optional<Json>& parsed) {
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const Json* a = models::exact(*parsed, "accessToken");
    const Json* r = models::exact(*parsed, "refreshToken");
    // A missing, null or empty token ends as an empty string, and the next line then rejects the
    // whole answer: an access token "a" beside a null refresh token gives nothing.
    Pair pair{a && !a->is_null() ? models::textOf(a) : QString(), r && !r->is_null() ? models::textOf(r) : QString()};
    if (pair.access.isEmpty() || pair.refresh.isEmpty()) return std::nullopt;
    return pair;
}

// For log lines: the expiry in epoch seconds, or "?" without a readable one, so the token itself
// stays out of the log.
QString expText(const QString& token) {
    const auto exp = models::JwtClaims::read(token).expSeconds();
    return exp ? QString::number(*exp) : QStringLiteral("?");
}

}  // namespace

// A null netTime is replaced by a new one. Trailing slashes are cut ("host//" becomes "host")
// because _endpoint appends paths that start with a slash and _readExchangeToken compares the
// issuer with this exact text.
TokenRefresher::TokenRefresher(platform::CredentialStore& credentials, platform::PreferenceStore& prefs,
                               std::shared_ptr<platform::NetTime> netTime, QString baseUrl, QObject* parent)
    : QObject(parent),
      _credentials(credentials),
      _prefs(prefs),
      _netTime(netTime ? std::move(netTime) : std::make_shared<platform::NetTime>()),
      _baseUrl(std::move(baseUrl)) {
    while (_baseUrl.endsWith(QLatin1Char('/'))) _baseUrl.chop(1);
    _clock = [] { return QDateTime::currentDateTime(); };
}

// A run still suspended finds alive() false when it resumes and returns without using the
// destroyed members.
TokenRefresher::~TokenRefresher() { _life.end(); }

// A factory set from outside wins; otherwise each request gets a new client, all of them sharing
// _netTime.
platform::HttpClientPtr TokenRefresher::_makeClient() const {
    if (_clientFactory) return _clientFactory();
    return std::make_shared<platform::NetTimeClient>(_netTime);
}

QUrl TokenRefresher::_endpoint(const char* path) const { return QUrl(_baseUrl + QString::fromLatin1(path)); }

bool TokenRefresher::isDue(const QString& token, const QDateTime& now) {
    const auto exp = models::JwtClaims::read(token).expSeconds();
    // Without a readable expiry a token is never due, so only a forced run refreshes it.
    if (!exp) return false;
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    qint64 left = 0;
    // The claim can be any 64-bit integer; a difference that does not fit is far
    // in the past (due) or far in the future (not due).
    if (qSubOverflow(*exp, nowSeconds, &left)) return *exp < nowSeconds;
    // The window is 172800 seconds: with 100000 left the token is due, with exactly 172800 it is
    // not yet. An expired token has a negative rest and is due too.
    return left < std::chrono::seconds(kRefreshWindow).count();
}

bool TokenRefresher::_inBackOff() const {
    if (!_lastFailure) return false;
    // A clock set back since the failure ends the back-off instead of
    // stretching it until the clock catches up (the token may expire by then).
    const qint64 since = _lastFailure->msecsTo(_clock());
    // 59999 ms after the failure requests still wait; at 60000 ms they may go out again.
    return since >= 0 && since < std::chrono::milliseconds(kBackOff).count();
}

// The member is set before the signal, so a slot that reads current() sees the new token.
void TokenRefresher::_setCurrent(const QString& token) {
    _current = token;
    emit currentChanged(token);
}

// Clears memory only; the stored tokens are not touched. The signal goes out only if there was a
// token, so a second call is silent.
void TokenRefresher::forget() {
    _canRefresh = false;
    _lastFailure.reset();
    if (_current) {
        _current.reset();
        emit currentChanged(QString());
    }
}

QCoro::Task<void> TokenRefresher::load() {
    TokenStore store(_credentials, _prefs);
    const platform::LifeWatch life = _life.watch();
    const auto refresh = co_await store.refreshToken();
    if (!life.alive()) co_return;
    // An unreadable store counts as no refresh token here.
    _canRefresh = refresh.ok() && refresh.value().has_value();
}

// ---- refresh ----

QCoro::Task<std::optional<QString>> TokenRefresher::ensureFresh(bool force) {
    return _refreshFlight.join([this, force] { return _refreshRun(force); });
}

QCoro::Task<std::optional<QString>> TokenRefresher::_refreshRun(bool force) {
    const platform::LifeWatch life = _life.watch();
    const std::optional<StoredSession> session = co_await _readSession();
    // Null covers an unreadable store as well as a destroyed object; a store that merely holds no
    // tokens still gives a session.
    if (!life.alive() || !session) co_return std::nullopt;
    _canRefresh = session->refresh.has_value();
    // Without a refresh token the stored access token is answered as it is, even if expired, or
    // null if there is none.
    if (!session->jwt || !session->refresh) co_return session->jwt;
    const QString jwt = *session->jwt;
    const QString refresh = *session->refresh;
    if (!force && !isDue(jwt, _clock())) co_return jwt;
    // Comes after the force check on purpose: force skips the due test but not the back-off.
    if (_inBackOff()) co_return jwt;

    platform::JsonAnswer answer = co_await _sendRefresh(refresh);
    if (!life.alive()) co_return jwt;
    std::optional<QString> current = co_await _applyRefresh(std::move(answer), jwt, refresh);
    co_return current;
}

QCoro::Task<std::optional<TokenRefresher::StoredSession>> TokenRefresher::_readSession() {
    const platform::LifeWatch life = _life.watch();
    TokenStore store(_credentials, _prefs);
    const auto jwtRead = co_await store.jwt();
    if (!life.alive()) co_return std::nullopt;
    // Tests whether the read worked, not whether a token exists: a successful read can still hold
    // an empty optional.
    if (!jwtRead) {
        qCWarning(lcToken).noquote() << QStringLiteral("[Token] store unreadable (%1)").arg(jwtRead.error().message);
        co_return std::nullopt;
    }
    const auto refreshRead = co_await store.refreshToken();
    if (!life.alive()) co_return std::nullopt;
    if (!refreshRead) {
        qCWarning(lcToken).noquote()
            << QStringLiteral("[Token] store unreadable (%1)").arg(refreshRead.error().message);
        co_return std::nullopt;
    }
    co_return StoredSession{jwtRead.value(), refreshRead.value()};
}

QCoro::Task<platform::JsonAnswer> TokenRefresher::_sendRefresh(QString refreshToken) {
    Json body = Json::object();
    body["refreshToken"] = models::toUtf8(refreshToken);
    // The local pointer keeps the client alive in this coroutine's frame until the answer is in.
    platform::HttpClientPtr client = _makeClient();
    platform::JsonAnswer answer = co_await platform::postJson(*client, _endpoint("/v1/token/refresh"),
                                                              platform::jsonBytes(body), QString(), kRefreshTimeout);
    co_return answer;
}

// Compares the store first, then sorts the outcomes. Failures answer the old token, so the caller
// keeps something to use while it lasts.
QCoro::Task<std::optional<QString>> TokenRefresher::_applyRefresh(platform::JsonAnswer answer, QString jwt,
                                                                  QString refresh) {
    const platform::LifeWatch life = _life.watch();
    TokenStore store(_credentials, _prefs);
    // The session changed while we waited: a newer one must not be overwritten.
    const auto nowRefresh = co_await store.refreshToken();
    if (!life.alive()) co_return jwt;
    // After a sign-out or a new sign-in the answer is dropped, even a successful one, and the
    // caller gets what the store holds now, which may be null.
    if (!nowRefresh || nowRefresh.value() != std::optional<QString>(refresh)) {
        const auto nowJwt = co_await store.jwt();
        if (!life.alive() || !nowJwt) co_return std::nullopt;
        co_return nowJwt.value();
    }

    if (!answer.reached()) {
        _lastFailure = _clock();
        qCWarning(lcToken).noquote() << QStringLiteral("[Token] refresh failed (%1); keeping the current token")
                                            .arg(platform::httpFailureKindName(answer.http.failure));
        co_return jwt;
    }
    const int status = answer.status();
    // Final, so no back-off starts: with the refresh token gone, the next run stops before
    // sending. If the removal fails, that run finds the token and sets _canRefresh again.
    if (status == 401) {
        const auto dropped = co_await store.dropRefreshToken();
        if (!life.alive()) co_return jwt;
        if (!dropped) qCWarning(lcToken).noquote() << "[Token] could not remove the refused refresh token";
        _canRefresh = false;
        qCWarning(lcToken).noquote() << "[Token] refresh refused; the session ends when its token expires";
        co_return jwt;
    }
    // Other statuses, such as 500, are taken as temporary: the refresh token stays and the
    // back-off starts.
    if (status != 200) {
        _lastFailure = _clock();
        qCWarning(lcToken).noquote()
            << QStringLiteral("[Token] refresh HTTP %1; keeping the current token").arg(status);
        co_return jwt;
    }
    const auto pair = readPair(answer.json);
    if (!pair) {
        _lastFailure = _clock();
        qCWarning(lcToken).noquote() << "[Token] refresh 200 without a pair; keeping the current token";
        co_return jwt;
    }
    const auto stored = co_await store.setSession(pair->access, pair->refresh);
    // The pair has already gone to the store, so the new token is answered even though the object
    // is gone.
    if (!life.alive()) co_return pair->access;
    if (!stored) {
        // Not stored: the old pair stays valid on the device only if the server kept it;
        // answer the new token for this run and try again after the back-off.
        _lastFailure = _clock();
        qCWarning(lcToken).noquote()
            << QStringLiteral("[Token] refreshed but could not store the pair (%1)").arg(stored.error().message);
    } else {
        _lastFailure.reset();
    }
    // Reached whether or not the pair was stored, so listeners get the new token in both cases.
    _canRefresh = true;
    _setCurrent(pair->access);
    qCInfo(lcToken).noquote() << QStringLiteral("[Token] refreshed (expires %1)").arg(expText(pair->access));
    co_return pair->access;
}

// ---- exchange ----

QCoro::Task<void> TokenRefresher::exchangeIfNeeded(QString deviceId) {
    return _exchangeFlight.join([this, deviceId] { return _exchangeRun(deviceId); });
}

QCoro::Task<void> TokenRefresher::_exchangeRun(QString deviceId) {
    const platform::LifeWatch life = _life.watch();
    const std::optional<QString> due = co_await _readExchangeToken();
    if (!life.alive() || !due) co_return;
    const QString jwt = *due;
    platform::JsonAnswer answer = co_await _sendExchange(jwt, deviceId);
    if (!life.alive()) co_return;
    co_await _applyExchange(std::move(answer), jwt);
}

// Null means nothing to trade or an unreadable store; the caller stops either way. An exchange is
// due only for a stored access token with no refresh token beside it and no recorded refusal.
QCoro::Task<std::optional<QString>> TokenRefresher::_readExchangeToken() {
    const platform::LifeWatch life = _life.watch();
    TokenStore store(_credentials, _prefs);
    const auto jwtRead = co_await store.jwt();
    if (!life.alive() || !jwtRead || !jwtRead.value()) co_return std::nullopt;
    const auto refreshRead = co_await store.refreshToken();
    if (!life.alive() || !refreshRead || refreshRead.value()) co_return std::nullopt;
    const auto settled = co_await store.exchangeSettled();
    if (!life.alive() || !settled || settled.value()) co_return std::nullopt;
    const QString jwt = *jwtRead.value();

    const models::JwtClaims claims = models::JwtClaims::read(jwt);
    // A token this service issued is traded only if it carries the legacy mark. With base "A",
    // issuer "A" unmarked is skipped, while "A" marked and issuer "B" go on. A missing issuer is
    // compared as empty text.
    if (claims.text("iss").value_or(QString()) == _baseUrl && !claims.isTrue("corv:legacy")) co_return std::nullopt;
    if (claims.isExpired(_clock().toSecsSinceEpoch())) co_return std::nullopt;
    if (_inBackOff()) co_return std::nullopt;
    co_return jwt;
}

QCoro::Task<platform::JsonAnswer> TokenRefresher::_sendExchange(QString jwt, QString deviceId) {
    Json body = Json::object();
    // An empty device id is left out of the body instead of being sent as empty text.
    if (!deviceId.isEmpty()) body["deviceId"] = models::toUtf8(deviceId);
    platform::HttpClientPtr client = _makeClient();
    platform::JsonAnswer answer = co_await platform::postJson(*client, _endpoint("/v1/token/exchange"),
                                                              platform::jsonBytes(body), jwt, kRefreshTimeout);
    co_return answer;
}

QCoro::Task<void> TokenRefresher::_applyExchange(platform::JsonAnswer answer, QString jwt) {
    const platform::LifeWatch life = _life.watch();
    TokenStore store(_credentials, _prefs);
    const auto nowJwt = co_await store.jwt();
    // There was no refresh token to compare by, so the access token tells whether the session is
    // still the same.
    if (!life.alive() || !nowJwt || nowJwt.value() != std::optional<QString>(jwt)) co_return;

    if (!answer.reached()) {
        _lastFailure = _clock();
        qCWarning(lcToken).noquote() << QStringLiteral("[Token] exchange failed (%1); will ask again")
                                            .arg(platform::httpFailureKindName(answer.http.failure));
        co_return;
    }
    const int status = answer.status();
    // These refusals are recorded in the store, so _readExchangeToken stops asking, without a
    // back-off. If the recording fails, a later call asks again.
    if (status == 401 || status == 403 || status == 409) {
        const auto marked = co_await store.markExchangeSettled();
        if (!life.alive()) co_return;
        if (!marked) qCWarning(lcToken).noquote() << "[Token] could not record the refused exchange";
        qCWarning(lcToken).noquote()
            << QStringLiteral("[Token] exchange refused (HTTP %1); staying on the current token").arg(status);
        co_return;
    }
    // Anything else leaves the exchange unsettled, so it is tried again once the back-off has
    // passed.
    if (status != 200) {
        _lastFailure = _clock();
        qCWarning(lcToken).noquote() << QStringLiteral("[Token] exchange HTTP %1; will ask again").arg(status);
        co_return;
    }
    const auto pair = readPair(answer.json);
    if (!pair) {
        _lastFailure = _clock();
        co_return;
    }
    const auto stored = co_await store.setSession(pair->access, pair->refresh);
    if (!life.alive()) co_return;
    // Unlike a refresh, an exchange that could not be stored is not announced: _current stays as
    // it was and the stored token remains in use.
    if (!stored) {
        _lastFailure = _clock();
        qCWarning(lcToken).noquote()
            << QStringLiteral("[Token] exchanged but could not store the pair (%1)").arg(stored.error().message);
        co_return;
    }
    // State is settled before _setCurrent emits, so slots already see canRefresh() true and no
    // failure.
    _canRefresh = true;
    _lastFailure.reset();
    _setCurrent(pair->access);
    qCInfo(lcToken).noquote() << QStringLiteral(
                                     "[Token] exchanged the provider token for a Worker session (expires %1)")
                                     .arg(expText(pair->access));
}

// ---- revoke ----

QCoro::Task<void> TokenRefresher::revoke(std::optional<QString> refreshToken) {
    // Works on the token handed in, not on the store, so a caller can clear the store first.
    // Without a token nothing is sent.
    if (!refreshToken || refreshToken->isEmpty()) co_return;
    Json body = Json::object();
    body["refreshToken"] = models::toUtf8(*refreshToken);
    platform::HttpClientPtr client = _makeClient();
    const platform::JsonAnswer result =
        co_await platform::postJson(*client, _endpoint("/v1/token/revoke"), platform::jsonBytes(body), QString(),
                                    kRevokeTimeout, platform::JsonHeaderSet::contentTypeOnly);
    // Only an unreached service is logged; any HTTP status, even an error, ends the call quietly.
    // No member is used after the wait, so no life watch is needed.
    if (!result.reached()) {
        qCWarning(lcToken).noquote() << QStringLiteral("[Token] revoke failed (%1); the session lapses on its own")
                                            .arg(platform::httpFailureKindName(result.http.failure));
    }
}

}  // namespace corvane::services
