/*
 * Reads and writes this computer's id and name, its account choices, its registration and seeding
 * marks and its local network switch. Each value is one preference entry, read afresh on each
 * call, and failures of the store come back as the result's error. The device id is made on the
 * first request and stored before it is handed out. Marks are sets of keys built by
 * registrationKey(), so they hold for one pair of device and account. Clearing the last account
 * leaves the id, the name and the marks in place.
 */
#include "services/device/device_identity_store.h"

#include "services/app/ids.h"
#include "services/device/device_prefs.h"

namespace corvane::services {

namespace {

using device_prefs::key;

// DeviceStore names the same entries with the same texts. A text changed in one place only would
// make the two classes read different values.
constexpr auto kDeviceName = "device_name_v1";
constexpr auto kChosenAccount = "chosen_account_v1";
constexpr auto kLastAccount = "last_account_v1";
constexpr auto kLastAccountUid = "last_account_uid_v1";
constexpr auto kRegisteredId = "device_registered_id_v1";
constexpr auto kRegisteredAccounts = "device_registered_accounts_v1";
constexpr auto kSeededAccounts = "settings_seeded_accounts_v1";
constexpr auto kSeededLists = "settings_seeded_lists_v1";
constexpr auto kLanEnabled = "lan_enabled_v1";

// Given out by deviceName() when no name is kept; it is not written to the store.
const QString kDefaultDeviceName = QStringLiteral("Corvane Device");

}  // namespace

// With both ids in the key, a mark made under the old device id no longer matches after
// renewDeviceId(). For d1 and a7 the key is d1.a7.
QString DeviceIdentityStore::registrationKey(const QString& deviceId, const QString& accountId) {
    return deviceId + QLatin1Char('.') + accountId;
}

QCoro::Task<DeviceIdentityStore::Result<QString>> DeviceIdentityStore::deviceId() {
    auto read = _prefs->readText(key(kDeviceIdKey));
    if (!read) co_return read.error();
    // An empty stored text counts as no id, so it is replaced like a missing one.
    if (read.value() && !read.value()->isEmpty()) co_return *read.value();
    const QString id = newGuid();
    Status written = _prefs->writeText(key(kDeviceIdKey), id);
    // An id that could not be stored is not handed out: the next call would find nothing and make
    // a different one.
    if (!written) co_return written.error();
    co_return id;
}

// Writes over the kept id without reading it. When the write fails the caller gets the error and
// not the new id.
QCoro::Task<DeviceIdentityStore::Result<QString>> DeviceIdentityStore::renewDeviceId() {
    const QString id = newGuid();
    Status written = _prefs->writeText(key(kDeviceIdKey), id);
    if (!written) co_return written.error();
    co_return id;
}

QCoro::Task<DeviceIdentityStore::Result<QString>> DeviceIdentityStore::deviceName() {
    auto read = _prefs->readText(key(kDeviceName));
    if (!read) co_return read.error();
    if (!read.value() || read.value()->isEmpty()) co_return kDefaultDeviceName;
    co_return *read.value();
}

QCoro::Task<DeviceIdentityStore::Status> DeviceIdentityStore::setDeviceName(QString name) {
    // A name of spaces only is stored as the empty text, which deviceName() then answers with the
    // default.
    co_return _prefs->writeText(key(kDeviceName), name.trimmed());
}

QCoro::Task<DeviceIdentityStore::Result<std::optional<QString>>> DeviceIdentityStore::chosenAccount() {
    auto read = _prefs->readText(key(kChosenAccount));
    if (!read) co_return read.error();
    // An empty text is turned into "no account", so callers have one case to test instead of two.
    if (read.value() && read.value()->isEmpty()) co_return std::optional<QString>();
    co_return read.value();
}

QCoro::Task<DeviceIdentityStore::Status> DeviceIdentityStore::setChosenAccount(std::optional<QString> accountId) {
    if (!accountId || accountId->isEmpty()) co_return _prefs->remove(key(kChosenAccount));
    co_return _prefs->writeText(key(kChosenAccount), *accountId);
}

QCoro::Task<DeviceIdentityStore::Result<std::optional<QString>>> DeviceIdentityStore::lastAccount() {
    // Handed on as the store gives it: unlike in chosenAccount(), a stored empty text stays an
    // empty text.
    co_return _prefs->readText(key(kLastAccount));
}

QCoro::Task<DeviceIdentityStore::Status> DeviceIdentityStore::setLastAccount(QString account) {
    co_return _prefs->writeText(key(kLastAccount), account);
}

QCoro::Task<DeviceIdentityStore::Result<std::optional<QString>>> DeviceIdentityStore::lastAccountUid() {
    co_return _prefs->readText(key(kLastAccountUid));
}

QCoro::Task<DeviceIdentityStore::Status> DeviceIdentityStore::setLastAccountUid(QString uid) {
    co_return _prefs->writeText(key(kLastAccountUid), uid);
}

QCoro::Task<DeviceIdentityStore::Status> DeviceIdentityStore::markRegistered(QString deviceId) {
    co_return _prefs->writeText(key(kRegisteredId), deviceId);
}

// ---- registration and seeding marks

QCoro::Task<DeviceIdentityStore::Result<QSet<QString>>> DeviceIdentityStore::registeredAccounts() {
    co_return device_prefs::textSet(*_prefs, kRegisteredAccounts);
}

// The parameter hides the function key() in this body. addToList takes the plain name and builds
// the store's key itself; an entry already listed is not written again.
QCoro::Task<DeviceIdentityStore::Status> DeviceIdentityStore::addRegisteredAccount(QString key) {
    co_return device_prefs::addToList(*_prefs, kRegisteredAccounts, key);
}

QCoro::Task<DeviceIdentityStore::Result<QSet<QString>>> DeviceIdentityStore::seededAccounts() {
    co_return device_prefs::textSet(*_prefs, kSeededAccounts);
}

QCoro::Task<DeviceIdentityStore::Status> DeviceIdentityStore::addSeededAccount(QString key) {
    co_return device_prefs::addToList(*_prefs, kSeededAccounts, key);
}

// A list apart from seededAccounts(): a mark in one does not count in the other.
QCoro::Task<DeviceIdentityStore::Result<QSet<QString>>> DeviceIdentityStore::listsSeededAccounts() {
    co_return device_prefs::textSet(*_prefs, kSeededLists);
}

QCoro::Task<DeviceIdentityStore::Status> DeviceIdentityStore::addListsSeededAccount(QString key) {
    co_return device_prefs::addToList(*_prefs, kSeededLists, key);
}

// ---- local network

QCoro::Task<DeviceIdentityStore::Result<bool>> DeviceIdentityStore::lanEnabled() {
    // The local network is on until it is switched off; a failed read is an error and not "on".
    co_return device_prefs::flagOr(*_prefs, kLanEnabled, true);
}

QCoro::Task<DeviceIdentityStore::Status> DeviceIdentityStore::setLanEnabled(bool on) {
    co_return _prefs->writeFlag(key(kLanEnabled), on);
}

QCoro::Task<DeviceIdentityStore::Status> DeviceIdentityStore::clearLastAccount() {
    // The chosen account goes too, so that no choice is left pointing at an account that was
    // forgotten.
    co_return device_prefs::removeAll(*_prefs, {kLastAccount, kLastAccountUid, kChosenAccount});
}

}  // namespace corvane::services
