#pragma once

#include "models/core/json_read.h"
#include "models/core/jwt_claims.h"
#include "models/core/role.h"
#include "platform/json_http.h"

#include "app_build_info.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace corvane::services {

enum class SignInPath { worker, broker };

struct SignInResult {
    QString legacyAccount;  // the broker's account id; empty on the worker path
    QString jwt;
    std::optional<QString> accountUid;
    QString email;
    models::Role role = models::Role::unknown;
    SignInPath path = SignInPath::worker;
    std::optional<QString> refreshToken;
};

// A refused or unusable sign-in.
class AuthException : public std::exception {
public:
    explicit AuthException(QString message);
    const QString& message() const { return _message; }
    QString toString() const { return QStringLiteral("AuthException: ") + _message; }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _message;
    std::string _what;
};

// The account service refused the sign-in for something else than its credentials (HTTP 403):
// shown as refused, never handed to the broker, whose token the backend would refuse the same way.
class SignInRefusedException : public std::exception {
public:
    explicit SignInRefusedException(QString reason)
        : _reason(std::move(reason)), _what((QStringLiteral("sign-in refused: ") + _reason).toStdString()) {}
    // The answer's "error", or "HTTP 403"; made safe for logs.
    const QString& reason() const { return _reason; }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _reason;
    std::string _what;
};

// The account service knows this computer's id as another computer's (this one lost the key it
// keeps beside its id): it signs in again as a new computer.
class DeviceIdTakenException : public std::exception {
public:
    static constexpr const char* kError = "device_id_taken";
    const char* what() const noexcept override { return "this computer's id is another computer's"; }
};

// Sign-in (worker, then broker) and the reading of access-token claims.
class AuthService {
public:
    static constexpr std::chrono::seconds kWorkerTimeout{12};
    // The broker has no bound of its own upstream; a stuck sign-in screen is worse than a retry.
    static constexpr std::chrono::seconds kBrokerTimeout{20};
    // Expiry is judged this much early so a token is not sent in its last seconds.
    static constexpr qint64 kExpirySkewSeconds = models::JwtClaims::kExpirySkewSeconds;
    // Texts built from a server's answer are cut to this length before they reach a log or an error.
    static constexpr int kMaxEchoedBody = 300;

    // `brokerUrl`: the authentication host followed by "/api/v1/authentication";
    // `workerUrl`: the account service's base address.
    explicit AuthService(std::shared_ptr<platform::NetTime> netTime,
                         QString brokerUrl = QString::fromLatin1(build::kBrokerHost),
                         QString workerUrl = QString::fromLatin1(build::kAccountHost),
                         std::chrono::milliseconds timeout = kWorkerTimeout);
    ~AuthService();

    const QString& brokerUrl() const { return _brokerUrl; }
    const QString& workerUrl() const { return _workerUrl; }

    // Throws AuthException when a service refuses or answers unusably, SignInRefusedException
    // and DeviceIdTakenException as their classes say, and platform::NetworkFailureException
    // when the broker cannot be reached. `deviceKey`: the key this computer keeps beside its id
    // (ComputerKeyStore), sent with the id; never logged.
    QCoro::Task<SignInResult> signIn(QString email, QString password, QString deviceId, QString deviceKey = {});

    // ---- token functions (never throw): models::JwtClaims for the claims ----
    static models::Json decodeJwtPayload(const QString& token);
    static std::optional<qint64> expSeconds(const QString& token);
    static bool isExpired(const QString& token);
    static bool isExpired(const QString& token, qint64 nowSeconds);
    static std::optional<QString> extractAccountUid(const QString& token);
    static std::optional<QString> extractEmail(const QString& token);
    static void logTokenLifetime(const QString& token);
    static QString lifetimeLine(const QString& token);

    // Answers the "error" of a JSON object body, or null.
    static std::optional<QString> errorCode(const QByteArray& body);
    // A server text made safe for logs and messages: cut, and token-looking runs masked.
    static QString echoSafe(const QByteArray& body);

private:
    QCoro::Task<std::optional<SignInResult>> _signInViaWorker(QString email, QString password, QString deviceId,
                                                              QString deviceKey);
    QCoro::Task<SignInResult> _signInViaBroker(QString email, QString password);

    QString _brokerUrl;
    QString _workerUrl;
    std::chrono::milliseconds _timeout;
    platform::HttpClientPtr _client;
};

}  // namespace corvane::services
