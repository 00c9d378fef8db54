/*
 * Fetches the signed-in member's profile, the accounts a login belongs to and an account's name,
 * and keeps the profile both in memory and in the preferences. Each request checks that the
 * service is open and the token is not empty, waits for the answer, and then checks that the
 * objects it needs still exist before touching them. A failed fetch leaves the last profile in
 * place. The static functions restore(), write() and clear() work on the holder and the store
 * directly, so they need no service instance.
 */
#include "services/auth/account_service.h"

#include "platform/preferences/preference_store.h"
#include "services/auth/token_log.h"

#include <QLoggingCategory>

namespace corvane::services {

namespace {

using models::Json;

// The header naming the account asked about, when there is one.
platform::HttpHeaders accountHeader(const std::optional<QString>& accountId) {
    // An absent or empty account id sends no header at all rather than an empty one.
    if (!accountId || accountId->isEmpty()) return {};
    return {{"X-Corv-Account", accountId->toUtf8()}};
}

bool isObject(const std::optional<Json>& body) { return body && body->is_object(); }

}  // namespace

void AccountCurrent::set(std::optional<models::AccountMe> me) {
    // Assigned before the signal, so a slot that reads current() sees the new value. The signal is
    // sent even when the value equals the old one.
    _current = std::move(me);
    emit changed();
}

AccountService::AccountService(AccountCurrent& current, platform::PreferenceStore& prefs,
                               std::shared_ptr<platform::NetTime> netTime, QString baseUrl,
                               std::chrono::milliseconds timeout)
    : _current(current),
      _prefs(prefs),
      _currentAlive(&current),
      _prefsAlive(&prefs),
      _baseUrl(std::move(baseUrl)),
      _timeout(timeout),
      _client(std::make_shared<platform::NetTimeClient>(std::move(netTime))) {
    while (_baseUrl.endsWith(QLatin1Char('/'))) _baseUrl.chop(1);
}

AccountService::~AccountService() {
    // The life token ends before the client closes, so a request that resumes because of the close
    // already finds the service gone and returns without using its members.
    _life.end();
    dispose();
}

void AccountService::dispose() {
    // Makes a second call harmless: refresh() disposes the service explicitly and the destructor
    // then does so again.
    if (_disposed) return;
    _disposed = true;
    _client->close();
}

// The constructor has removed trailing slashes from the base, so a path that starts with "/" joins
// with exactly one, even if the base was given with two.
QUrl AccountService::_endpoint(const char* path) const { return QUrl(_baseUrl + QString::fromLatin1(path)); }

QCoro::Task<bool> AccountService::fetch(std::optional<QString> accountId, QString accessToken) {
    if (_disposed || accessToken.isEmpty()) co_return false;
    // Taken before the wait and kept in the coroutine frame, so it can be asked afterwards even if
    // the service has been destroyed.
    const platform::LifeWatch life = _life.watch();
    const platform::JsonAnswer result =
        co_await platform::getJson(*_client, _endpoint("/v1/account"), accessToken, _timeout, accountHeader(accountId));
    // The order matters: life.alive() uses only the local watch, and the members after it are read
    // only if it says the service still exists. The two guarded pointers turn null when their
    // objects are destroyed, which protects the references used by write().
    if (!life.alive() || _disposed || !_currentAlive || !_prefsAlive) co_return false;
    if (!result.reached()) {
        qCWarning(lcAccount).noquote() << QStringLiteral("[Account] failed (%1): %2")
                                              .arg(platform::httpFailureKindName(result.http.failure),
                                                   result.http.error);
        co_return false;
    }
    if (result.status() != 200) {
        qCWarning(lcAccount).noquote()
            << QStringLiteral("[Account] HTTP %1 (kept the last answer)").arg(result.status());
        co_return false;
    }
    if (!isObject(result.json)) {
        qCWarning(lcAccount).noquote() << "[Account] failed (FormatException): the answer is not a JSON object";
        co_return false;
    }
    // A 200 answer can still lack the profile; then nothing is written and the previous one stays
    // current.
    const auto me = models::AccountMe::fromAccountJson(*result.json, accountId.value_or(QString()));
    if (!me) {
        qCWarning(lcAccount).noquote() << "[Account] 200 without me (older Worker); kept the last answer";
        co_return false;
    }
    if (!_currentAlive || !_prefsAlive) co_return false;
    co_await write(_current, _prefs, *me);
    qCInfo(lcAccount).noquote() << QStringLiteral("[Account] ") + me->toString();
    co_return true;
}

QCoro::Task<std::optional<QList<models::AccountChoice>>> AccountService::listAccounts(QString accessToken) {
    using Answer = std::optional<QList<models::AccountChoice>>;
    // A null result means the list could not be obtained. It differs from an empty list, which is
    // what a valid answer with no usable entries gives.
    if (_disposed || accessToken.isEmpty()) co_return Answer();
    const platform::LifeWatch life = _life.watch();
    const platform::JsonAnswer result =
        co_await platform::getJson(*_client, _endpoint("/v1/me/accounts"), accessToken, _timeout);
    if (!life.alive() || _disposed) co_return Answer();
    if (!result.reached()) {
        qCWarning(lcAccount).noquote() << QStringLiteral("[Account] accounts failed (%1): %2")
                                              .arg(platform::httpFailureKindName(result.http.failure),
                                                   result.http.error);
        co_return Answer();
    }
    if (result.status() != 200) {
        qCWarning(lcAccount).noquote() << QStringLiteral("[Account] accounts HTTP %1").arg(result.status());
        co_return Answer();
    }
    if (!isObject(result.json)) co_return Answer();
    const Json* accounts = models::exact(*result.json, "accounts");
    if (!accounts || !accounts->is_array()) co_return Answer();
    QList<models::AccountChoice> choices;
    for (const Json& element : *accounts) {
        // One bad entry does not spoil the list. From a valid object with uid "u1", the number 7
        // and an object with uid "", only the first becomes a choice.
        if (!element.is_object()) continue;
        const QString uid = models::textOf(models::exact(element, "uid"));
        if (uid.isEmpty()) continue;
        choices.append(models::AccountChoice(uid, models::parseRole(models::exact(element, "role")),
                                             models::textOf(models::exact(element, "status"))));
    }
    co_return Answer(std::move(choices));
}

// Uses the same endpoint as fetch() but only reads the name: the current profile and the stored
// one stay as they are, so another account can be looked up without switching to it.
QCoro::Task<std::optional<QString>> AccountService::nameOf(QString accountId, QString accessToken) {
    if (_disposed || accessToken.isEmpty()) co_return std::optional<QString>();
    const platform::LifeWatch life = _life.watch();
    const platform::JsonAnswer result =
        co_await platform::getJson(*_client, _endpoint("/v1/account"), accessToken, _timeout, accountHeader(accountId));
    if (!life.alive() || _disposed || result.status() != 200 || !isObject(result.json))
        co_return std::optional<QString>();
    // Trimmed before the test, so a name made of spaces counts as no name.
    const QString name = models::textOf(models::exact(*result.json, "name")).trimmed();
    if (name.isEmpty()) co_return std::optional<QString>();
    co_return std::optional<QString>(name);
}

QCoro::Task<bool> AccountService::refresh(std::optional<QString> accountId, QString accessToken,
                                          std::unique_ptr<AccountService> service) {
    // The service is owned by this coroutine's parameter, which keeps it alive while the fetch
    // waits. Should the fetch throw, the destructor still disposes it.
    const bool stored = co_await service->fetch(std::move(accountId), std::move(accessToken));
    service->dispose();
    co_return stored;
}

QCoro::Task<void> AccountService::restore(AccountCurrent& current, platform::PreferenceStore& prefs) {
    // Only fills an empty holder; a profile that is already current is not replaced by the stored
    // copy.
    if (current.current()) co_return;
    const auto stored = prefs.readText(QString::fromLatin1(kProfileKey));
    if (!stored.ok()) co_return;
    const auto me = models::AccountMe::decode(stored.value());
    // A profile written meanwhile is newer than the stored one.
    if (me && !current.current()) current.set(*me);
}

QCoro::Task<void> AccountService::write(AccountCurrent& current, platform::PreferenceStore& prefs,
                                        models::AccountMe me) {
    // The holder is updated before the store, so screens get the new profile even if saving fails;
    // a failed save is logged and costs only the copy for the next start.
    current.set(me);
    const auto written = prefs.writeText(QString::fromLatin1(kProfileKey), me.encode());
    if (!written) qCWarning(lcAccount).noquote() << "[Account] could not store the profile";
    co_return;
}

QCoro::Task<void> AccountService::clear(AccountCurrent& current, platform::PreferenceStore& prefs) {
    // Listeners are told that the profile is gone before the stored copy is removed.
    current.set(std::nullopt);
    (void)prefs.remove(QString::fromLatin1(kProfileKey));
    co_return;
}

}  // namespace corvane::services
