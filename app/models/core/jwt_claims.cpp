/*
 * Decodes a token's middle part once, in read, and answers later questions from the payload stored
 * there. A decoding stage that fails returns the default object with its empty payload, so callers
 * see missing claims rather than an error. Claim keys must match exactly, case included, and the
 * caller passes in the current time in seconds, the unit of "exp".
 */
#include "models/core/jwt_claims.h"

#include "models/core/base64_url.h"

#include <QStringDecoder>
#include <QStringList>
#include <QtNumeric>

#include <cmath>
#include <limits>

namespace corvane::models {

namespace {

// An integer, a real cut to an integer, or a text holding an integer.
std::optional<qint64> claimInt(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer()) {
        // is_number_integer also holds for unsigned values, which need their own range check:
        // 9223372036854775808 would turn negative in the cast, so it counts as no claim.
        if (value->is_number_unsigned()) {
            const auto u = value->get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
            return static_cast<qint64>(u);
        }
        return value->get<std::int64_t>();
    }
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // The limits sit just inside the 64-bit range, because casting a double outside it is
        // undefined. 1700000000.9 passes and gives 1700000000.
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    if (value->is_string()) {
        bool ok = false;
        const qint64 parsed = toQString(value->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return parsed;
    }
    return std::nullopt;
}

QString numberText(const Json* value) {
    if (!value || !value->is_number()) return QStringLiteral("null");
    // Six significant digits by default, so 1700000000.5 shows as 1.7e+09; lifetimeLine computes
    // its hours from the full values.
    if (value->is_number_float()) return QString::number(value->get<double>());
    return textOf(value);
}

}  // namespace

JwtClaims JwtClaims::read(const QString& token) {
    JwtClaims claims;
    const QStringList parts = token.split(QLatin1Char('.'));
    // split keeps empty parts, so "a.b." has three parts and "a.b" has two.
    if (parts.size() != 3) return claims;
    const auto bytes = decodeBase64Url(parts[1].toLatin1());
    if (!bytes) return claims;
    // Strict UTF-8: a payload with broken bytes is not a payload.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*bytes);
    if (utf8.hasError()) return claims;
    auto parsed = parseJson(text);
    if (!parsed || !parsed->is_object()) return claims;
    claims._payload = std::move(*parsed);
    return claims;
}

std::optional<QString> JwtClaims::text(const char* claim) const {
    const Json* value = exact(_payload, claim);
    if (!value || value->is_null()) return std::nullopt;
    return textOf(value);
}

bool JwtClaims::isTrue(const char* claim) const {
    const Json* value = exact(_payload, claim);
    // Stricter than asBool: the text "true" does not count.
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<qint64> JwtClaims::expSeconds() const { return claimInt(exact(_payload, "exp")); }

bool JwtClaims::isExpired(qint64 nowSeconds) const {
    const auto exp = expSeconds();
    if (!exp) return false;
    // An expiry near the lowest integer must not wrap round to the far future.
    qint64 judgedAt = 0;
    // Overflow means "exp" lies at the very bottom of the range, long past. Otherwise an "exp" of
    // 1000 is judged at 970: 969 is still valid, 970 is expired.
    if (qSubOverflow(*exp, kExpirySkewSeconds, &judgedAt)) return true;
    return nowSeconds >= judgedAt;
}

QString JwtClaims::lifetimeLine() const {
    const Json* iat = exact(_payload, "iat");
    const Json* exp = exact(_payload, "exp");
    if (iat && exp && iat->is_number() && exp->is_number()) {
        const double hours = (exp->get<double>() - iat->get<double>()) / 3600.0;
        return QStringLiteral("[Auth] token iat=%1 exp=%2 lifetime=%3h")
            .arg(numberText(iat), numberText(exp), QString::number(hours, 'f', 2));
    }
    return QStringLiteral("[Auth] token lifetime unknown (iat=%1 exp=%2)").arg(numberText(iat), numberText(exp));
}

}  // namespace corvane::models
