#include "screens/channels/channel_sound.h"

#include "models/layout/account_settings.h"
#include "screens/channels/channel_rules.h"
#include "services/page/page_service.h"

namespace corvane::screens {

QCoro::Task<bool> writeSoundOverride(services::SignalRPageService& service, services::ActionPass pass,
                                     QString channelId, std::optional<int> sound) {
    models::AccountSettings settings;
    try {
        settings = co_await service.settingsLayouts().accountSettingsChecked();
    } catch (const models::AccountSettingsUnreachable&) {
        co_return false;
    }
    const models::ChannelSounds next = overridesWith(settings.channelSounds(), channelId, sound);
    if (models::sameChannelSounds(next, settings.channelSounds())) co_return true;
    models::AccountSettings::Changes changes;
    changes.channelSounds = next;
    const bool saved =
        co_await service.settingsLayouts().saveAccountSettings(std::move(pass), settings.copyWith(changes));
    co_return saved;
}

QCoro::Task<bool> storeChannelSound(services::SignalRPageService& service, services::ActionPass pass,
                                    models::ChannelItem channel, int sound) {
    if (sound >= 6) {
        const bool written = co_await writeSoundOverride(service, std::move(pass), channel.channelId(), sound);
        co_return written;
    }
    const bool set = co_await service.channelAdmin().setChannelPreferences(pass, channel, sound);
    if (!set) co_return false;
    // The channel plays it now unless this account's own sound for it is left over.
    pass.accountHolds(QStringLiteral("the channel's sound set"));
    const bool cleared = co_await writeSoundOverride(service, std::move(pass), channel.channelId(), std::nullopt);
    co_return cleared;
}

}  // namespace corvane::screens
