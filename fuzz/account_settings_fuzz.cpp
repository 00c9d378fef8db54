// Reads any text as the account-settings layout and writes the settings back
// with the unknown items carried along.

#include "fuzz_input.h"
#include "models/layout/account_settings_items.h"
#include "models/layout/layout.h"

using namespace corvane::models;

namespace corvane::fuzz::account_settings_fuzz {

int run(const uint8_t* data, size_t size) {
    const auto json = parseJson(corvane::fuzz::asText(data, size));
    if (!json) return 0;
    const Layout layout = Layout::fromJson(*json);
    const AccountSettings settings = accountSettingsFromLayout(layout);
    (void)settings.toString();
    (void)qHash(settings);
    for (int t : settings.roomTimersOrDefault()) (void)roomTimerWords(t);
    const LayoutItemSet set = accountSettingsItemSet(settings, unknownSettingItems(layout));
    corvane::fuzz::dumpAll(set.toJson());
    const Layout saved(layout.layoutId(), layout.accountId(), layout.name(), false, false, {set});
    if (!(accountSettingsFromLayout(saved) == settings)) __builtin_trap();  // a save must read back the same
    return 0;
}

}  // namespace corvane::fuzz::account_settings_fuzz
