#include "services/auth/account_state.h"

#include "services/auth/account_service.h"
#include "services/device/device_store.h"
#include "services/lan/lan_key_store.h"
#include "services/stores/device_choice_stores.h"
#include "services/stores/layout_cache_store.h"
#include "services/stores/presence_store.h"
#include "services/stores/room_state_store.h"

namespace corvane::services {

namespace {

bool present(const std::optional<QString>& text) { return text.has_value() && !text->isEmpty(); }

// The rows both columns share, in their order; the cache, key and profile clears
// swallow their own storage errors.
QCoro::Task<platform::PrefStatus> clearShared(AccountStateStores stores) {
    LayoutPresetStore presets(stores.prefs);
    if (auto s = presets.clear(); !s) co_return s;
    LayoutCacheStore(stores.prefs).clear();
    EmergencyLayoutCacheStore(stores.prefs).clear();
    LanKeyStore lanKeys(stores.credentials, &stores.prefs, stores.lanRing);
    co_await lanKeys.clear();
    KnownEmergencyIdsStore(stores.prefs).clear();
    co_return platform::PrefStatus();
}

QCoro::Task<platform::PrefStatus> clearRoomsAndPeople(AccountStateStores stores) {
    RoomStateStore rooms(stores.prefs);
    if (auto s = rooms.clear(); !s) co_return s;
    PresenceStore people(stores.prefs);
    if (auto s = people.clear(); !s) co_return s;
    co_return platform::PrefStatus();
}

}  // namespace

QCoro::Task<platform::PrefStatus> recordAccountOnBoot(platform::PreferenceStore& prefs,
                                                      std::optional<QString> accountId) {
    if (!present(accountId)) co_return platform::PrefStatus();
    DeviceStore device(prefs);
    const auto last = co_await device.lastAccount();
    if (!last) co_return last.error();
    if (!present(last.value())) {
        auto s = co_await device.setLastAccount(*accountId);
        if (!s) co_return s;
    }
    const auto lastUid = co_await device.lastAccountUid();
    if (!lastUid) co_return lastUid.error();
    if (!present(lastUid.value())) {
        auto s = co_await device.setLastAccountUid(*accountId);
        if (!s) co_return s;
    }
    co_return platform::PrefStatus();
}

QCoro::Task<platform::PrefResult<bool>> reconcileAccountOnLogin(AccountStateStores stores, QString legacyAccount,
                                                                std::optional<QString> accountId) {
    if (legacyAccount.isEmpty() && !present(accountId)) co_return false;
    DeviceStore device(stores.prefs);
    const auto lastUid = co_await device.lastAccountUid();
    if (!lastUid) co_return lastUid.error();
    const auto last = co_await device.lastAccount();
    if (!last) co_return last.error();

    bool differs = false;
    if (present(accountId) && present(lastUid.value())) {
        differs = *accountId != *lastUid.value();
    } else if (!legacyAccount.isEmpty() && present(last.value())) {
        differs = legacyAccount != *last.value();
    } else {
        co_return false;
    }
    if (!differs) co_return false;

    co_await AccountService::clear(stores.current, stores.prefs);
    if (auto s = co_await device.clearAccountScoped(); !s) co_return s.error();
    if (auto s = co_await clearShared(stores); !s) co_return s.error();
    if (auto s = co_await clearRoomsAndPeople(stores); !s) co_return s.error();
    co_return true;
}

QCoro::Task<platform::PrefStatus> clearAccountState(AccountStateStores stores) {
    DeviceStore device(stores.prefs);
    if (auto s = co_await device.clearAccountScoped(); !s) co_return s;
    if (auto s = co_await clearShared(stores); !s) co_return s;
    // Room states and people belong to the account too; left behind they would show
    // on the next account's floor.
    if (auto s = co_await clearRoomsAndPeople(stores); !s) co_return s;
    co_await AccountService::clear(stores.current, stores.prefs);
    if (auto s = co_await device.clearLastAccount(); !s) co_return s;
    co_return platform::PrefStatus();
}

}  // namespace corvane::services
