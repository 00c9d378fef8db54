// The token functions of AuthService: forwards to the claim reading in models, plus
// the two that need the wall clock or the log.
#include "services/auth/auth_service.h"

#include "models/core/jwt_claims.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace corvane::services {

namespace {

Q_LOGGING_CATEGORY(lcAuth, "corvane.auth")

}  // namespace

models::Json AuthService::decodeJwtPayload(const QString& token) { return models::JwtClaims::read(token).payload(); }

std::optional<qint64> AuthService::expSeconds(const QString& token) {
    return models::JwtClaims::read(token).expSeconds();
}

bool AuthService::isExpired(const QString& token, qint64 nowSeconds) {
    return models::JwtClaims::read(token).isExpired(nowSeconds);
}

bool AuthService::isExpired(const QString& token) { return isExpired(token, QDateTime::currentSecsSinceEpoch()); }

std::optional<QString> AuthService::extractAccountUid(const QString& token) {
    return models::JwtClaims::read(token).accountUid();
}

std::optional<QString> AuthService::extractEmail(const QString& token) {
    return models::JwtClaims::read(token).email();
}

QString AuthService::lifetimeLine(const QString& token) { return models::JwtClaims::read(token).lifetimeLine(); }

void AuthService::logTokenLifetime(const QString& token) { qCInfo(lcAuth).noquote() << lifetimeLine(token); }

}  // namespace corvane::services
