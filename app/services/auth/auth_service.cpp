/*
 * Signs a user in with email and password, first through the worker and, if that gives no usable
 * answer, through the broker, and returns both outcomes in the same result type. In the worker
 * step an empty optional means "try the broker", while an exception is a final refusal that ends
 * the sign-in. The broker is the last resort, so each of its failures is thrown. Server text
 * passes through echoSafe() before it enters a message, and the token helpers at the end forward
 * to the claim reader.
 */
#include "services/auth/auth_service.h"

#include "models/core/jwt_claims.h"
#include "platform/connect_failure.h"
#include "services/auth/token_log.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace corvane::services {

namespace {

using models::Json;

// Text form of a value, or null when the value is null or its text is empty (not trimmed).
std::optional<QString> nonEmpty(const Json* value) {
    if (!value || value->is_null()) return std::nullopt;
    const QString text = models::textOf(value);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The "error" text of a JSON object answer, or null.
std::optional<QString> errorText(const std::optional<Json>& parsed) {
    // Only an object can have an "error" field; a list, a bare string or an unparsable body gives
    // null, and the callers then fall back to the HTTP status.
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return nonEmpty(models::exact(*parsed, "error"));
}

QUrl endpoint(const QString& base, const char* path) {
    // Works on a copy, so the configured base stays as given; a base ending in "/" and a path
    // starting with "/" join with a single slash.
    QString b = base;
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    return QUrl(b + QString::fromLatin1(path));
}

}  // namespace

AuthException::AuthException(QString message) : _message(std::move(message)), _what(toString().toStdString()) {}

AuthService::AuthService(std::shared_ptr<platform::NetTime> netTime, QString brokerUrl, QString workerUrl,
                         std::chrono::milliseconds timeout)
    : _brokerUrl(std::move(brokerUrl)),
      _workerUrl(std::move(workerUrl)),
      _timeout(timeout),
      _client(std::make_shared<platform::NetTimeClient>(std::move(netTime))) {}

AuthService::~AuthService() = default;

// Null when the body is not JSON, is not an object, or has no "error" text.
std::optional<QString> AuthService::errorCode(const QByteArray& body) {
    return errorText(platform::parseJsonBody(body));
}

QString AuthService::echoSafe(const QByteArray& body) {
    // JWTs and long opaque runs look like credentials; neither belongs in a log.
    static const QRegularExpression jwtLike(QStringLiteral("[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]*"));
    // Runs of 32 or more characters are replaced, so a 40-digit hex key disappears while ordinary
    // words such as "Bad password" stay readable.
    static const QRegularExpression opaque(QStringLiteral("[A-Za-z0-9_+/=-]{32,}"));
    QString text = QString::fromUtf8(body);
    // The three-part form goes first. The other pattern does not match dots, so on its own it
    // would leave each part shorter than 32 characters standing.
    text.replace(jwtLike, QStringLiteral("[redacted]"));
    text.replace(opaque, QStringLiteral("[redacted]"));
    // Cut only after the replacements: cutting first could leave the start of a token too short
    // for either pattern to recognise.
    if (text.size() > kMaxEchoedBody) text = text.left(kMaxEchoedBody) + QStringLiteral("…");
    return text;
}

QCoro::Task<SignInResult> AuthService::signIn(QString email, QString password, QString deviceId, QString deviceKey) {
    // An exception from the worker step passes straight through here, so a refused password is not
    // offered to the broker as well.
    std::optional<SignInResult> worker = co_await _signInViaWorker(email, password, deviceId, deviceKey);
    if (worker) {
        qCInfo(lcSignIn).noquote() << QStringLiteral("[SignIn] path=worker role=%1 account=%2")
                                          .arg(models::RoleLabel::name(worker->role),
                                               worker->accountUid.value_or(QStringLiteral("-")));
        co_return std::move(*worker);
    }
    SignInResult broker = co_await _signInViaBroker(email, password);
    qCInfo(lcSignIn).noquote()
        << QStringLiteral("[SignIn] path=broker account=%1").arg(broker.accountUid.value_or(QStringLiteral("-")));
    co_return broker;
}

QCoro::Task<std::optional<SignInResult>> AuthService::_signInViaWorker(QString email, QString password,
                                                                       QString deviceId, QString deviceKey) {
    // Only the email is trimmed. The password is sent exactly as typed, since spaces may belong to
    // it.
    const QString typedEmail = email.trimmed();
    Json body = Json::object();
    body["email"] = models::toUtf8(typedEmail);
    body["password"] = models::toUtf8(password);
    body["refreshable"] = true;
    // The id and the secret are both optional, but the secret is sent only along with an id,
    // because it proves nothing without one.
    if (!deviceId.isEmpty()) body["deviceId"] = models::toUtf8(deviceId);
    // Shows the backend this is the computer itself; a backend that keeps no keys reads past it.
    if (!deviceId.isEmpty() && !deviceKey.isEmpty()) body["deviceSecret"] = models::toUtf8(deviceKey);

    const platform::JsonAnswer result = co_await platform::postJson(*_client, endpoint(_workerUrl, "/v1/login"),
                                                                    platform::jsonBytes(body), QString(), _timeout);

    // No answer at all says nothing about the credentials, so the broker gets its turn.
    if (!result.reached()) {
        qCInfo(lcSignIn).noquote() << QStringLiteral("[SignIn] worker unreachable (%1); trying the broker")
                                          .arg(platform::httpFailureKindName(result.http.failure));
        co_return std::nullopt;
    }
    // The worker has judged the credentials, so this ends the sign-in. The reason is its own error
    // text when there is one, otherwise the plain status.
    if (result.status() == 401) {
        const auto reason = errorText(result.json);
        throw AuthException(QStringLiteral("login refused: ") +
                            (reason ? echoSafe(reason->toUtf8()) : QStringLiteral("HTTP 401")));
    }
    if (result.status() == 403) {
        // A refusal, not an outage: the broker's token would be refused the same way.
        const auto reason = errorText(result.json);
        const QString why = reason ? echoSafe(reason->toUtf8()) : QStringLiteral("HTTP 403");
        qCInfo(lcSignIn).noquote() << QStringLiteral("[SignIn] worker refused the sign-in (%1)").arg(why);
        throw SignInRefusedException(why);
    }
    // Only this exact error text ends the sign-in. A 409 with another text, or with none, falls
    // through to the next check and leads to the broker.
    if (result.status() == 409 && errorText(result.json) == QString::fromLatin1(DeviceIdTakenException::kError)) {
        qCInfo(lcSignIn).noquote() << "[SignIn] worker: this computer's id is another computer's";
        throw DeviceIdTakenException();
    }
    // Whatever status is left, such as a 500, is treated as trouble on the worker's side and not
    // as a verdict on the user.
    if (result.status() != 200) {
        const auto reason = errorText(result.json);
        qCInfo(lcSignIn).noquote() << QStringLiteral("[SignIn] worker HTTP %1 %2; trying the broker")
                                          .arg(result.status())
                                          .arg(reason ? echoSafe(reason->toUtf8()) : QString());
        co_return std::nullopt;
    }
    const std::optional<Json>& parsed = result.json;
    if (!parsed || !parsed->is_object()) {
        qCInfo(lcSignIn).noquote() << "[SignIn] worker 200 with a non-JSON body; trying the broker";
        co_return std::nullopt;
    }
    const Json& answer = *parsed;
    const QString jwt = models::textOf(models::exact(answer, "accessToken"));
    // A success without a token is of no use to the caller, so it is handled like an outage.
    if (jwt.isEmpty()) {
        qCInfo(lcSignIn).noquote() << "[SignIn] worker 200 without a token; trying the broker";
        co_return std::nullopt;
    }
    // The token's claims only fill gaps below; a field in the answer itself takes precedence.
    const models::JwtClaims claims = models::JwtClaims::read(jwt);
    SignInResult out;
    out.jwt = jwt;
    // An empty text is turned into null here, so an answer with accountUid "" and a claim of "u1"
    // ends up as "u1". If both are empty the uid stays unset.
    out.accountUid = nonEmpty(models::exact(answer, "accountUid"));
    if (!out.accountUid) {
        const auto claim = claims.accountUid();
        if (claim && !claim->isEmpty()) out.accountUid = claim;
    }
    // Three sources in order: the answer, the token's claim, then the address as typed without
    // surrounding spaces, so the result carries an email even if the server sends none.
    auto mail = nonEmpty(models::exact(answer, "email"));
    if (!mail) mail = claims.email();
    out.email = mail.value_or(typedEmail);
    out.role = models::parseRole(models::exact(answer, "role"));
    out.refreshToken = nonEmpty(models::exact(answer, "refreshToken"));
    out.path = SignInPath::worker;
    co_return out;
}

QCoro::Task<SignInResult> AuthService::_signInViaBroker(QString email, QString password) {
    const QString typedEmail = email.trimmed();
    Json body = Json::object();
    // These keys are capitalised, unlike the worker's. JSON keys are case-sensitive, so the two
    // bodies cannot be shared.
    body["Email"] = models::toUtf8(typedEmail);
    body["Password"] = models::toUtf8(password);

    // Runs under the broker's own time limit instead of the one given to the constructor, and asks
    // for the reduced header set.
    const platform::JsonAnswer result =
        co_await platform::postJson(*_client, endpoint(_brokerUrl, "/signin"), platform::jsonBytes(body), QString(),
                                    kBrokerTimeout, platform::JsonHeaderSet::contentTypeOnly);

    if (!result.reached()) {
        // The request's own failure reaches the caller, worded by its kind.
        throw platform::NetworkFailureException(result.http.failure, result.http.error.toStdString());
    }
    // Nothing is left to fall back to, so any other status becomes an error that carries the
    // shortened, redacted body.
    if (result.status() != 200) {
        throw AuthException(
            QStringLiteral("signin returned HTTP %1: %2").arg(result.status()).arg(echoSafe(result.body())));
    }
    const std::optional<Json>& parsed = result.json;
    if (!parsed || !parsed->is_object()) {
        throw AuthException(QStringLiteral("signin returned non-JSON body: ") + echoSafe(result.body()));
    }
    SignInResult out;
    // The legacy account may be empty without failing the sign-in; only the token in item2 is
    // required.
    out.legacyAccount = models::textOf(models::exact(*parsed, "item1"));
    const QString token = models::textOf(models::exact(*parsed, "item2"));
    if (token.isEmpty()) {
        throw AuthException(QStringLiteral("signin returned an empty token (item2) \u2014 authentication failed"));
    }
    out.jwt = token;
    const models::JwtClaims claims = models::JwtClaims::read(token);
    const auto claim = claims.accountUid();
    // The broker answer has no uid field that is read here, so the token's claim is the only
    // source and the uid may stay unset.
    if (claim && !claim->isEmpty()) out.accountUid = claim;
    out.email = claims.email().value_or(typedEmail);
    // No role is read from this answer, so it is set to unknown rather than guessed, and the
    // missing refresh token is stated just as plainly.
    out.role = models::Role::unknown;
    out.path = SignInPath::broker;
    out.refreshToken = std::nullopt;
    co_return out;
}

// The token functions: forwards to the claim reading in models, plus the two that
// need the wall clock or the log.

models::Json AuthService::decodeJwtPayload(const QString& token) { return models::JwtClaims::read(token).payload(); }

std::optional<qint64> AuthService::expSeconds(const QString& token) {
    return models::JwtClaims::read(token).expSeconds();
}

// The time is passed in, in seconds since the epoch, so the result depends only on the arguments
// and can be tested with a fixed clock.
bool AuthService::isExpired(const QString& token, qint64 nowSeconds) {
    return models::JwtClaims::read(token).isExpired(nowSeconds);
}

// Reads the computer's own clock, so a wrong system time shifts the answer.
bool AuthService::isExpired(const QString& token) { return isExpired(token, QDateTime::currentSecsSinceEpoch()); }

std::optional<QString> AuthService::extractAccountUid(const QString& token) {
    return models::JwtClaims::read(token).accountUid();
}

std::optional<QString> AuthService::extractEmail(const QString& token) {
    return models::JwtClaims::read(token).email();
}

QString AuthService::lifetimeLine(const QString& token) { return models::JwtClaims::read(token).lifetimeLine(); }

// Logs the line built from the claims, not the token itself.
void AuthService::logTokenLifetime(const QString& token) { qCInfo(lcAuth).noquote() << lifetimeLine(token); }

}  // namespace corvane::services
