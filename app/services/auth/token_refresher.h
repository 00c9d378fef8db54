#pragma once

#include "platform/json_http.h"
#include "platform/single_flight.h"

#include "app_build_info.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class CredentialStore;
class PreferenceStore;
}  // namespace corvane::platform

namespace corvane::services {

// Keeps the access token fresh: refreshes the pair before it runs out, trades a
// membership-service token for a refreshable session, revokes at sign-out. One
// instance for the whole run, made by the application root and handed to its users.
class TokenRefresher : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // The client of one request; the refresher never closes it: a client of its own
    // goes when the request is done, a shared one stays its owner's.
    using ClientFactory = std::function<platform::HttpClientPtr()>;

    static constexpr std::chrono::seconds kRefreshTimeout{8};
    static constexpr std::chrono::seconds kRevokeTimeout{5};
    // A token with less than this left is refreshed.
    static constexpr std::chrono::hours kRefreshWindow{48};
    // After a failed refresh or exchange no request goes out for this long.
    static constexpr std::chrono::seconds kBackOff{60};

    TokenRefresher(platform::CredentialStore& credentials, platform::PreferenceStore& prefs,
                   std::shared_ptr<platform::NetTime> netTime,
                   QString baseUrl = QString::fromLatin1(build::kAccountHost), QObject* parent = nullptr);
    ~TokenRefresher() override;

    const QString& baseUrl() const { return _baseUrl; }
    void setClock(Clock clock) { _clock = std::move(clock); }
    void setClientFactory(ClientFactory factory) { _clientFactory = std::move(factory); }

    // The access token after the last refresh or exchange; null at start and after forget().
    const std::optional<QString>& current() const { return _current; }
    bool canRefresh() const { return _canRefresh; }
    std::optional<QDateTime> lastFailure() const { return _lastFailure; }

    // The access token to use (null without one or when the store is unreadable). Never fails.
    QCoro::Task<std::optional<QString>> ensureFresh(bool force = false);
    QCoro::Task<void> exchangeIfNeeded(QString deviceId);
    QCoro::Task<void> revoke(std::optional<QString> refreshToken);
    void forget();
    QCoro::Task<void> load();

    // Whether a token is due for refresh at the given time.
    static bool isDue(const QString& token, const QDateTime& now);

signals:
    // A new access token (empty text when it became null).
    void currentChanged(const QString& token);

private:
    // What the store holds; each token null when absent.
    struct StoredSession {
        std::optional<QString> jwt;
        std::optional<QString> refresh;
    };

    // Each run reads the store, sends one request, and applies the answer.
    QCoro::Task<std::optional<QString>> _refreshRun(bool force);
    QCoro::Task<std::optional<StoredSession>> _readSession();
    QCoro::Task<platform::JsonAnswer> _sendRefresh(QString refreshToken);
    QCoro::Task<std::optional<QString>> _applyRefresh(platform::JsonAnswer answer, QString jwt, QString refresh);
    QCoro::Task<void> _exchangeRun(QString deviceId);
    // The token to trade when an exchange is due.
    QCoro::Task<std::optional<QString>> _readExchangeToken();
    QCoro::Task<platform::JsonAnswer> _sendExchange(QString jwt, QString deviceId);
    QCoro::Task<void> _applyExchange(platform::JsonAnswer answer, QString jwt);
    bool _inBackOff() const;
    void _setCurrent(const QString& token);
    platform::HttpClientPtr _makeClient() const;
    QUrl _endpoint(const char* path) const;

    platform::CredentialStore& _credentials;
    platform::PreferenceStore& _prefs;
    std::shared_ptr<platform::NetTime> _netTime;
    QString _baseUrl;
    Clock _clock;
    ClientFactory _clientFactory;
    std::optional<QString> _current;
    bool _canRefresh = false;
    std::optional<QDateTime> _lastFailure;
    platform::SingleFlight<std::optional<QString>> _refreshFlight;
    platform::SingleFlight<void> _exchangeFlight;
    platform::LifeToken _life;
};

}  // namespace corvane::services
