// The token functions of AuthService: reading an access token's claims.
#include "services/auth/auth_service.h"

#include "models/core/base64_url.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QtNumeric>

#include <cmath>

namespace corvane::services {

namespace {

Q_LOGGING_CATEGORY(lcAuth, "corvane.auth")

using models::Json;

// An integer, a real cut to an integer, or a text holding an integer.
std::optional<qint64> claimInt(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer()) {
        if (value->is_number_unsigned()) {
            const auto u = value->get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
            return static_cast<qint64>(u);
        }
        return value->get<std::int64_t>();
    }
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    if (value->is_string()) {
        bool ok = false;
        const qint64 parsed = models::toQString(value->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return parsed;
    }
    return std::nullopt;
}

std::optional<QString> claimText(const QString& token, const char* claim) {
    const Json claims = AuthService::decodeJwtPayload(token);
    const Json* value = models::exact(claims, claim);
    if (!value || value->is_null()) return std::nullopt;
    return models::textOf(value);
}

QString numberText(const Json* value) {
    if (!value || !value->is_number()) return QStringLiteral("null");
    if (value->is_number_float()) return QString::number(value->get<double>());
    return models::textOf(value);
}

}  // namespace

Json AuthService::decodeJwtPayload(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) return Json::object();
    const auto bytes = models::decodeBase64Url(parts[1].toLatin1());
    if (!bytes) return Json::object();
    // Strict UTF-8: a payload with broken bytes is not a payload.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*bytes);
    if (utf8.hasError()) return Json::object();
    auto parsed = models::parseJson(text);
    if (!parsed || !parsed->is_object()) return Json::object();
    return std::move(*parsed);
}

std::optional<qint64> AuthService::expSeconds(const QString& token) {
    const Json claims = decodeJwtPayload(token);
    return claimInt(models::exact(claims, "exp"));
}

bool AuthService::isExpired(const QString& token, qint64 nowSeconds) {
    const auto exp = expSeconds(token);
    if (!exp) return false;
    // An expiry near the lowest integer must not wrap round to the far future.
    qint64 judgedAt = 0;
    if (qSubOverflow(*exp, kExpirySkewSeconds, &judgedAt)) return true;
    return nowSeconds >= judgedAt;
}

bool AuthService::isExpired(const QString& token) { return isExpired(token, QDateTime::currentSecsSinceEpoch()); }

std::optional<QString> AuthService::extractAccountUid(const QString& token) {
    return claimText(token, "outseta:accountUid");
}

std::optional<QString> AuthService::extractEmail(const QString& token) { return claimText(token, "email"); }

QString AuthService::lifetimeLine(const QString& token) {
    const Json claims = decodeJwtPayload(token);
    const Json* iat = models::exact(claims, "iat");
    const Json* exp = models::exact(claims, "exp");
    if (iat && exp && iat->is_number() && exp->is_number()) {
        const double hours = (exp->get<double>() - iat->get<double>()) / 3600.0;
        return QStringLiteral("[Auth] token iat=%1 exp=%2 lifetime=%3h")
            .arg(numberText(iat), numberText(exp), QString::number(hours, 'f', 2));
    }
    return QStringLiteral("[Auth] token lifetime unknown (iat=%1 exp=%2)").arg(numberText(iat), numberText(exp));
}

void AuthService::logTokenLifetime(const QString& token) { qCInfo(lcAuth).noquote() << lifetimeLine(token); }

}  // namespace corvane::services
