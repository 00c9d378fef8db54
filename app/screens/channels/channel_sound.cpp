/*
 * Carries a chosen sound to where it is stored. storeChannelSound picks the path by the sound's
 * number, and both paths end in writeSoundOverride, which reads the account settings, works out
 * the new override map and saves it only if it differs. The service is held in a QPointer and
 * checked again after a wait, because it may be destroyed while these coroutines are suspended.
 */
#include "screens/channels/channel_sound.h"

#include "models/layout/account_settings.h"
#include "screens/channels/channel_rules.h"
#include "screens/channels/channels_log.h"
#include "services/page/page_service.h"

#include <QLoggingCategory>

namespace corvane::screens {

namespace {

// The session's service goes with a sign-out or a quit, also while a write waits.
bool sessionStays(const QPointer<services::SignalRPageService>& page, const char* step) {
    if (page) return true;
    qCInfo(lcChannels).noquote()
        << QStringLiteral("the session went before %1: the channel's sound is not stored.").arg(QLatin1String(step));
    return false;
}

}  // namespace

QCoro::Task<bool> writeSoundOverride(QPointer<services::SignalRPageService> page, services::ActionPass pass,
                                     QString channelId, std::optional<int> sound) {
    if (!sessionStays(page, "the settings' read")) co_return false;
    models::AccountSettings settings;
    try {
        // The save below builds on the settings read here, so an unreachable read ends the change
        // instead of saving over settings that were not seen.
        settings = co_await page->settingsLayouts().accountSettingsChecked();
    } catch (const models::AccountSettingsUnreachable&) {
        co_return false;
    }
    const models::ChannelSounds next = overridesWith(settings.channelSounds(), channelId, sound);
    if (models::sameChannelSounds(next, settings.channelSounds())) co_return true;
    if (!sessionStays(page, "the settings' save")) co_return false;
    models::AccountSettings::Changes changes;
    changes.channelSounds = next;
    const bool saved =
        co_await page->settingsLayouts().saveAccountSettings(std::move(pass), settings.copyWith(changes));
    co_return saved;
}

QCoro::Task<bool> storeChannelSound(QPointer<services::SignalRPageService> page, services::ActionPass pass,
                                    models::ChannelItem channel, int sound) {
    if (sound >= 6) {
        const bool written = co_await writeSoundOverride(page, std::move(pass), channel.channelId(), sound);
        co_return written;
    }
    if (!sessionStays(page, "the channel's preference")) co_return false;
    // The pass is copied, not moved, because the override step needs it again. With preference 2,
    // override 7 and sound 4 chosen, the preference becomes 4, then the override goes and 4 is
    // what plays.
    const bool set = co_await page->channelAdmin().setChannelPreferences(pass, channel, sound);
    if (!set) co_return false;
    // The channel plays it now unless this account's own sound for it is left over.
    pass.accountHolds(QStringLiteral("the channel's sound set"));
    const bool cleared = co_await writeSoundOverride(page, std::move(pass), channel.channelId(), std::nullopt);
    co_return cleared;
}

}  // namespace corvane::screens
