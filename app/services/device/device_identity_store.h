#pragma once

// Who this computer is (its id and name), the accounts it signed in to and was
// registered or seeded for, and whether it joins the local network. A stateless
// facade over the preference store; every getter and setter hands a failure of the
// store to the caller.

#include "platform/preferences/preference_store.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane::services {

class DeviceIdentityStore {
public:
    template <typename T>
    using Result = platform::PrefResult<T>;
    using Status = platform::PrefStatus;

    // Present once the application ran on this computer.
    static constexpr const char* kDeviceIdKey = "device_id_v1";

    explicit DeviceIdentityStore(platform::PreferenceStore& prefs) : _prefs(&prefs) {}

    // Device id + "." + account id.
    static QString registrationKey(const QString& deviceId, const QString& accountId);

    QCoro::Task<Result<QString>> deviceId();  // made once with newGuid, never empty
    // A new id in place of the one kept: the backend told this computer its id is another
    // computer's (this one lost its key), so it becomes a new computer.
    QCoro::Task<Result<QString>> renewDeviceId();
    QCoro::Task<Result<QString>> deviceName();
    QCoro::Task<Status> setDeviceName(QString name);  // stored trimmed
    QCoro::Task<Result<std::optional<QString>>> chosenAccount();
    QCoro::Task<Status> setChosenAccount(std::optional<QString> accountId);  // null or empty removes
    QCoro::Task<Result<std::optional<QString>>> lastAccount();
    QCoro::Task<Status> setLastAccount(QString account);
    QCoro::Task<Result<std::optional<QString>>> lastAccountUid();
    QCoro::Task<Status> setLastAccountUid(QString uid);
    QCoro::Task<Status> markRegistered(QString deviceId);

    // Registration and seeding marks, keyed by registrationKey.
    QCoro::Task<Result<QSet<QString>>> registeredAccounts();
    QCoro::Task<Status> addRegisteredAccount(QString key);
    QCoro::Task<Result<QSet<QString>>> seededAccounts();
    QCoro::Task<Status> addSeededAccount(QString key);
    QCoro::Task<Result<QSet<QString>>> listsSeededAccounts();
    QCoro::Task<Status> addListsSeededAccount(QString key);

    QCoro::Task<Result<bool>> lanEnabled();
    QCoro::Task<Status> setLanEnabled(bool on);

    // Forgets the last and the chosen account; removes every key it can and reports
    // the first failure.
    QCoro::Task<Status> clearLastAccount();

private:
    platform::PreferenceStore* _prefs;
};

}  // namespace corvane::services
