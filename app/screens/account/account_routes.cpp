/*
 * Builds the channels and activity screens, handing each just the dependencies it uses. No parent
 * is passed to either, so the caller has to place the returned widget somewhere that owns it.
 */
#include "screens/account/account_routes.h"

#include "screens/account/account_screen.h"
#include "screens/activity/activity_screen.h"
#include "screens/channels/channels_screen.h"

namespace corvane::screens {

QWidget* makeChannelsScreen(services::SignalRPageService& pageService, const AccountScreenDeps& deps) {
    ChannelsScreenDeps channels;
    channels.prefs = deps.prefs;
    channels.account = deps.account;
    channels.makeAudioPlayer = deps.makeAudioPlayer;
    return new ChannelsScreen(pageService, channels);
}

QWidget* makeActivityScreen(const AccountScreenDeps& deps) { return new ActivityScreen(deps.makeActivity); }

}  // namespace corvane::screens
