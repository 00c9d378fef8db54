#pragma once

// The claims of an access token, read from its text alone: no signature check (the
// server does that) and no clock of its own. Nothing here throws.

#include "models/core/json_read.h"

#include <QString>

#include <optional>

namespace corvane::models {

class JwtClaims {
public:
    // Expiry is judged this much early so a token is not sent in its last seconds.
    static constexpr qint64 kExpirySkewSeconds = 30;

    // The payload of a three-part token when it is base64url (or standard base64) of
    // strict UTF-8 holding a JSON object; no claims otherwise.
    static JwtClaims read(const QString& token);

    const Json& payload() const { return _payload; }
    bool isEmpty() const { return _payload.empty(); }

    // The claim's text form; null when the claim is missing or JSON null.
    std::optional<QString> text(const char* claim) const;
    // JSON true only.
    bool isTrue(const char* claim) const;

    // "exp": an integer, a real cut to an integer, or a text holding an integer.
    std::optional<qint64> expSeconds() const;
    // Expired from `kExpirySkewSeconds` before "exp"; never without an "exp".
    bool isExpired(qint64 nowSeconds) const;
    std::optional<QString> accountUid() const { return text("outseta:accountUid"); }
    std::optional<QString> email() const { return text("email"); }
    // "[Auth] token iat=... exp=... lifetime=...h", or the unknown form without both numbers.
    QString lifetimeLine() const;

private:
    Json _payload = Json::object();
};

}  // namespace corvane::models
