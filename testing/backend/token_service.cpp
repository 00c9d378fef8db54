/*
 * Issues and checks signed access tokens, and keeps the refresh tokens of each login in memory. An
 * access token carries its own claims and is not stored, so verify needs only the secret and the
 * clock. A refresh token is a random string that means nothing without its entry in _refresh;
 * _refreshOf lists the same tokens by login and device, so a change to one map needs the matching
 * change in the other. Expiry is judged by now(), so a clock put in by setClock moves both kinds
 * of token.
 */
#include "backend/token_service.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>

namespace corvane::backend {

namespace {

constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// Without the abort option Qt skips characters outside the alphabet, and several spellings of one
// signature would then decode to the same bytes.
constexpr auto decodeOptions = QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors;

// Folds the differences of all bytes into diff instead of stopping at the first, so the time taken
// does not tell how much of a signature matched.
bool tokenBytesEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// n must be a multiple of 4, since the buffer is filled in 32-bit words: 32 bytes are 8 words,
// while 30 would leave the last two bytes uninitialized.
QByteArray randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(out.data()), n / 4);
    return out;
}

}  // namespace

TokenService::TokenService(QByteArray secret)
    : _secret(std::move(secret)), _clock([] { return QDateTime::currentSecsSinceEpoch(); }) {}

QByteArray TokenService::randomSecret() { return randomBytes(32).toBase64(); }

// Gives the raw 32-byte digest; issueAccess encodes it, and verify compares it with the decoded
// third part.
QByteArray TokenService::sign(const QByteArray& signingInput) const {
    return QMessageAuthenticationCode::hash(signingInput, _secret, QCryptographicHash::Sha256);
}

// Empty accountUid and deviceId leave their claims out altogether. With iat 1000 and a ttlSeconds
// of 3600, exp is 4600; without ttlSeconds the service's own _ttl counts.
QString TokenService::issueAccess(const QString& email, const QString& accountUid, const QString& issuer,
                                  std::optional<qint64> ttlSeconds, bool legacy, const QString& deviceId) const {
    const qint64 iat = now();
    Json payload = Json::object();
    payload["sub"] = toStd(email.toLower());
    payload["email"] = toStd(email);
    if (!accountUid.isEmpty()) payload[accountUidClaim] = toStd(accountUid);
    payload["iss"] = toStd(issuer);
    payload["iat"] = iat;
    payload["exp"] = iat + ttlSeconds.value_or(_ttl);
    if (legacy) payload["corv:legacy"] = true;
    if (!deviceId.isEmpty()) payload[deviceClaim] = toStd(deviceId);
    const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(base64Url);
    // The signature covers the encoded text, so verify can sign the first two parts as they
    // arrived and need not rebuild the JSON byte for byte.
    const QByteArray input = header + '.' + dumpJson(payload).toBase64(base64Url);
    return QString::fromLatin1(input + '.' + sign(input).toBase64(base64Url));
}

std::optional<TokenClaims> TokenService::verify(const QString& token, QString* why) const {
    auto refuse = [why](const char* reason) -> std::optional<TokenClaims> {
        if (why) *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (token.isEmpty() || parts.size() != 3) return refuse("malformed token");
    // The algorithm is fixed here and the header part is not consulted for it, so a token cannot
    // choose how it is checked.
    const QByteArray expected = sign(parts[0] + '.' + parts[1]);
    const auto given = QByteArray::fromBase64Encoding(parts[2], decodeOptions);
    // Comes before the payload is decoded, so only JSON signed with this secret reaches the
    // parser.
    if (!given || !tokenBytesEqual(*given, expected)) return refuse("bad signature");
    const auto payloadBytes = QByteArray::fromBase64Encoding(parts[1], decodeOptions);
    if (!payloadBytes) return refuse("malformed token");
    const auto payload = parseJson(*payloadBytes);
    if (!payload || !payload->is_object()) return refuse("malformed token");
    TokenClaims claims;
    claims.raw = *payload;
    claims.email = textOf(*payload, "email");
    claims.accountUid = textOf(*payload, accountUidClaim);
    claims.issuer = textOf(*payload, "iss");
    claims.issuedAt = intOf(*payload, "iat").value_or(0);
    // A missing exp becomes 0 and so reads as long expired on a wall clock, not as unlimited.
    claims.expiresAt = intOf(*payload, "exp").value_or(0);
    claims.legacy = payload->contains("corv:legacy") && (*payload)["corv:legacy"] == true;
    claims.deviceId = textOf(*payload, deviceClaim);
    // The expiry second itself is already too late: exp 4600 passes at 4599 and is refused at
    // 4600.
    if (now() >= claims.expiresAt) return refuse("token expired");
    return claims;
}

QString TokenService::issueRefresh(RefreshGrant grant) {
    const QString token = QString::fromLatin1(randomBytes(32).toBase64(base64Url));
    grant.expiresAt = now() + refreshTtlSeconds;
    LoginChains& mine = _refreshOf[grant.email.toCaseFolded()];
    const QString device = grant.deviceId.toCaseFolded();
    // Expired ones first, of every computer of the login; the one renewing now keeps its place
    // even while the token it spent was its last.
    for (auto chain = mine.chains.begin(); chain != mine.chains.end();) {
        // Also lets go of tokens that _refresh no longer knows; removing those a second time does
        // nothing.
        chain->tokens.removeIf([this](const QString& t) {
            const auto it = _refresh.constFind(t);
            if (it != _refresh.constEnd() && it->expiresAt > now()) return false;
            _refresh.remove(t);
            return true;
        });
        if (chain->tokens.isEmpty() && chain.key() != device)
            chain = mine.chains.erase(chain);
        else
            ++chain;
    }
    // Then the oldest of this computer beyond its bound, then a computer beyond the login's.
    Chain& chain = mine.chains[device];
    // Zero marks a chain just made by the lookup above. The counter is raised before use, so the
    // first chain gets 1 and a renewed chain keeps its number.
    if (chain.since == 0) chain.since = ++_chainsMade;
    chain.latest = now();
    while (chain.tokens.size() >= maxRefreshPerDevice) _refresh.remove(chain.tokens.takeFirst());
    chain.tokens << token;
    // The chain holds at most three tokens before the append, so a fifth sign-in on one device
    // spends the first token and leaves four.
    _refresh.insert(token, grant);
    while (mine.chains.size() > maxRefreshDevicesPerLogin) dropChainFor(mine, device);
    return token;
}

// With now() at 10000 and _ttl at 3600, a chain last renewed at 6399 is stale and one renewed at
// 6400 is not.
void TokenService::dropChainFor(LoginChains& mine, const QString& keep) {
    // A computer renews well within an access token's lifetime while it runs.
    const qint64 staleBefore = now() - _ttl;
    QString gone;
    const Chain* goneChain = nullptr;
    for (auto it = mine.chains.cbegin(); it != mine.chains.cend(); ++it) {
        if (it.key() == keep) continue;
        const Chain& c = it.value();
        const bool stale = c.latest < staleBefore;
        const bool goneStale = goneChain && goneChain->latest < staleBefore;
        // Stale ones first, the least lately renewed; else the one that came latest.
        const bool better = !goneChain || (stale && !goneStale) ||
                            (stale && goneStale && c.latest < goneChain->latest) ||
                            (!stale && !goneStale && c.since > goneChain->since);
        if (better) {
            gone = it.key();
            goneChain = &c;
        }
    }
    if (!goneChain) return;
    // take removes the chain from the login first; its tokens must then leave _refresh too, or
    // they could still be redeemed.
    for (const QString& t : mine.chains.take(gone).tokens) _refresh.remove(t);
}

// The grant is copied before revokeRefresh erases the entry behind the iterator. Expiry is tested
// only afterwards, so an expired token is removed as well.
std::optional<TokenService::RefreshGrant> TokenService::redeemRefresh(const QString& token) {
    auto it = _refresh.find(token);
    if (it == _refresh.end()) return std::nullopt;
    RefreshGrant grant = *it;
    revokeRefresh(token);
    if (grant.expiresAt <= now()) return std::nullopt;
    return grant;
}

std::optional<TokenService::RefreshGrant> TokenService::revokeRefresh(const QString& token) {
    const auto it = _refresh.constFind(token);
    if (it == _refresh.constEnd()) return std::nullopt;
    RefreshGrant grant = *it;
    // Read before the erase below, which invalidates the iterator.
    const QString owner = it->email.toCaseFolded();
    _refresh.erase(it);
    if (auto mine = _refreshOf.find(owner); mine != _refreshOf.end()) {
        const QString device = grant.deviceId.toCaseFolded();
        if (auto chain = mine->chains.find(device); chain != mine->chains.end()) {
            chain->tokens.removeOne(token);
            // A chain renewed keeps its place: the redeemed token's successor comes at once.
        }
    }
    return grant;
}

// Unlike revokeRefresh this drops the chain with its place, so a later sign-in there counts as a
// new computer. An unknown device yields an empty chain and nothing is spent.
void TokenService::revokeDevice(const QString& email, const QString& deviceId) {
    auto mine = _refreshOf.find(email.toCaseFolded());
    if (mine == _refreshOf.end()) return;
    for (const QString& token : mine->chains.take(deviceId.toCaseFolded()).tokens) _refresh.remove(token);
    if (mine->chains.isEmpty()) _refreshOf.erase(mine);
}

bool TokenService::hasRefresh(const QString& email, const QString& deviceId) const {
    const auto mine = _refreshOf.constFind(email.toCaseFolded());
    if (mine == _refreshOf.constEnd()) return false;
    const auto chain = mine->chains.constFind(deviceId.toCaseFolded());
    // A chain alone proves no session: it may be empty after a redeem or hold only expired tokens.
    return chain != mine->chains.constEnd() && std::any_of(chain->tokens.cbegin(), chain->tokens.cend(),
                                                           [this](const QString& t) { return isLiveRefresh(t); });
}

bool TokenService::isLiveRefresh(const QString& token) const {
    const auto it = _refresh.constFind(token);
    return it != _refresh.constEnd() && it->expiresAt > now();
}

}  // namespace corvane::backend
