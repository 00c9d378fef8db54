#pragma once

#include "models/layout/account_me.h"
#include "platform/json_http.h"

#include "app_build_info.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::services {

// The signed-in profile for the whole application: one instance made by the
// application root; screens read it and rebuild on `changed`.
class AccountCurrent : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<models::AccountMe>& current() const { return _current; }
    void set(std::optional<models::AccountMe> me);

signals:
    void changed();

private:
    std::optional<models::AccountMe> _current;
};

// Asks the account service who the signed-in member is and which accounts a login
// belongs to. Made for one task and disposed after it.
class AccountService {
public:
    static constexpr const char* kProfileKey = "account_me_v1";
    static constexpr std::chrono::seconds kDefaultTimeout{8};

    AccountService(AccountCurrent& current, platform::PreferenceStore& prefs,
                   std::shared_ptr<platform::NetTime> netTime,
                   QString baseUrl = QString::fromLatin1(build::kAccountHost),
                   std::chrono::milliseconds timeout = kDefaultTimeout);
    ~AccountService();

    // True when a new profile was stored.
    QCoro::Task<bool> fetch(std::optional<QString> accountId, QString accessToken);
    // Null when the list is unavailable.
    QCoro::Task<std::optional<QList<models::AccountChoice>>> listAccounts(QString accessToken);
    QCoro::Task<std::optional<QString>> nameOf(QString accountId, QString accessToken);
    void dispose();
    bool isDisposed() const { return _disposed; }

    // Runs fetch on the service and disposes it afterwards, whatever the outcome.
    static QCoro::Task<bool> refresh(std::optional<QString> accountId, QString accessToken,
                                     std::unique_ptr<AccountService> service);
    static QCoro::Task<void> restore(AccountCurrent& current, platform::PreferenceStore& prefs);
    static QCoro::Task<void> write(AccountCurrent& current, platform::PreferenceStore& prefs, models::AccountMe me);
    static QCoro::Task<void> clear(AccountCurrent& current, platform::PreferenceStore& prefs);

private:
    QUrl _endpoint(const char* path) const;

    AccountCurrent& _current;
    platform::PreferenceStore& _prefs;
    // A fetch left running (refresh) may outlive the holder and the store it writes to.
    QPointer<AccountCurrent> _currentAlive;
    QPointer<platform::PreferenceStore> _prefsAlive;
    QString _baseUrl;
    std::chrono::milliseconds _timeout;
    platform::HttpClientPtr _client;
    bool _disposed = false;
    platform::LifeToken _life;
};

}  // namespace corvane::services
