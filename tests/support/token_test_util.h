/*
 * Makes tokens in the three-part JWT form, with header and claims as unpadded base64url and a
 * constant third part. The expiry helper adds its claim and hands over to the general one.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace corvane::testing {

// An unsigned token with the given claims; the client never checks signatures.
inline QString makeJwt(const nlohmann::ordered_json& claims) {
    const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})")
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray payload = QByteArray::fromStdString(claims.dump())
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(header + "." + payload + ".c2ln");
}

// `exp` replaces one given in `extra`. Negative seconds make an expired token: -60 is one that ran
// out a minute ago.
inline QString jwtExpiringIn(qint64 seconds, const nlohmann::ordered_json& extra = nlohmann::ordered_json::object()) {
    nlohmann::ordered_json claims = extra;
    claims["exp"] = QDateTime::currentSecsSinceEpoch() + seconds;
    return makeJwt(claims);
}

}  // namespace corvane::testing
