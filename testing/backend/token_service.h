// Access tokens (HS256 JWTs) and opaque refresh tokens of the local backend.
#pragma once

#include "backend/json_util.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace corvane::backend {

// Claims name of the account uid, as the client reads it.
inline constexpr const char* accountUidClaim = "outseta:accountUid";
// The device a token was issued to, when the sign-in named one.
inline constexpr const char* deviceClaim = "corv:device";

struct TokenClaims {
    QString email;
    QString accountUid;  // may be empty: a login of several accounts
    QString issuer;
    qint64 issuedAt = 0;
    qint64 expiresAt = 0;
    bool legacy = false;
    QString deviceId;  // empty: not bound to a device
    Json raw;
};

class TokenService {
public:
    // The secret signs every access token; an empty one is refused by the caller.
    explicit TokenService(QByteArray secret);

    void setAccessTtlSeconds(qint64 seconds) { _ttl = seconds; }
    qint64 accessTtlSeconds() const { return _ttl; }
    // Source of "now" in seconds since the epoch; the wall clock by default.
    void setClock(std::function<qint64()> clock) { _clock = std::move(clock); }
    qint64 now() const { return _clock(); }

    QString issueAccess(const QString& email, const QString& accountUid, const QString& issuer,
                        std::optional<qint64> ttlSeconds = std::nullopt, bool legacy = false,
                        const QString& deviceId = {}) const;
    // Verifies the signature and the expiry; the reason of a refusal goes to *why.
    std::optional<TokenClaims> verify(const QString& token, QString* why = nullptr) const;

    struct RefreshGrant {
        QString email;
        QString accountUid;
        QString deviceId;
        qint64 expiresAt = 0;  // set when issued
    };
    // Refresh tokens live this long. Each computer of a login (the device a grant names; all
    // grants of no device count as one) keeps its newest few, so exchanging without end pushes
    // out only that computer's own. Past a login's bound of computers, one that has not renewed
    // its tokens within an access token's lifetime goes first (it is gone or off), else the one
    // that signed in latest: sign-ins under made-up ids push out only each other, never a
    // computer that has been there longer.
    static constexpr qint64 refreshTtlSeconds = 60LL * 24 * 3600;
    static constexpr int maxRefreshPerDevice = 4;
    static constexpr int maxRefreshDevicesPerLogin = 64;
    QString issueRefresh(RefreshGrant grant);
    // Takes a refresh token: the grant when it is live; the token is spent either way.
    std::optional<RefreshGrant> redeemRefresh(const QString& token);
    // Spends a refresh token; the grant it held, when it was one.
    std::optional<RefreshGrant> revokeRefresh(const QString& token);
    // Spends every refresh token of that login's computer: its session there ends.
    void revokeDevice(const QString& email, const QString& deviceId);
    // Whether that login holds a refresh token of that computer (a session there goes on).
    bool hasRefresh(const QString& email, const QString& deviceId) const;
    bool isLiveRefresh(const QString& token) const;
    int refreshCount() const { return static_cast<int>(_refresh.size()); }

    static QByteArray randomSecret();

private:
    QByteArray sign(const QByteArray& signingInput) const;

    QByteArray _secret;
    qint64 _ttl = 7 * 24 * 3600;
    std::function<qint64()> _clock;
    QHash<QString, RefreshGrant> _refresh;
    struct Chain {
        QStringList tokens;  // oldest first
        quint64 since = 0;   // when its first token came, in the order chains came
        qint64 latest = 0;   // its newest token (on now())
    };
    struct LoginChains {
        QHash<QString, Chain> chains;  // by case-folded device id
    };
    // Lets go of the chain a login at its bound of computers gives up for `keep`.
    void dropChainFor(LoginChains& mine, const QString& keep);
    QHash<QString, LoginChains> _refreshOf;  // by case-folded e-mail
    quint64 _chainsMade = 0;
};

}  // namespace corvane::backend
