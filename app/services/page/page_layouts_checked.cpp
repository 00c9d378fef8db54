// The board reads that tell "could not read" from "there is none". The channel
// list answers empty when it could not be read; an account always has channels,
// so an empty list counts as unread here.

#include "services/cloud/query_service.h"
#include "services/page/page_layouts.h"
#include "services/page/session.h"

namespace corvane::services {

using models::ChannelItem;

// The steps run in a fixed order: id, token, channel list, layout. Only an empty id or a channel
// without a layout answers none; a missing token or an unread list answers unreached.
QCoro::Task<LayoutRead> PageLayouts::layoutForChannelChecked(QString channelId) {
    if (channelId.isEmpty()) co_return LayoutRead::none();
    const QString token = _link.tokenFor("layoutForChannel");
    if (token.isEmpty()) co_return LayoutRead::unreached();
    const platform::LifeWatch life = _link.life;
    const QList<ChannelItem> channels = co_await channelItems();
    // The local watch is asked before anything of this object is used again, since the service may
    // have gone during the wait. An empty list must stop here, or it would pass for a channel
    // without a layout.
    if (!life.alive() || channels.isEmpty()) co_return LayoutRead::unreached();
    const QString candidate = _applyLayoutOverride(channelId, listedLayoutIdOf(channels, channelId));
    if (candidate.isEmpty()) {
        _link.log(QStringLiteral("layoutForChannel: channel %1 has no layout.").arg(channelId));
        co_return LayoutRead::none();
    }
    LayoutRead read = co_await _queries.queryLayoutChecked(token, candidate);
    co_return read;
}

// The emergency channel id is copied before the wait, so a session change during it cannot alter
// the pick. The token is read directly, so a missing one leaves no skip line in the log.
QCoro::Task<LayoutRead> PageLayouts::emergencyLayoutChecked() {
    const QString emergency = _link.session.emergencyChannelId.value_or(QString());
    const QString token = _link.accessToken();
    if (token.isEmpty()) co_return LayoutRead::unreached();
    const platform::LifeWatch life = _link.life;
    const QList<ChannelItem> channels = co_await channelItems();
    if (!life.alive() || channels.isEmpty()) co_return LayoutRead::unreached();
    const QString candidate = emergencyLayoutIdOf(channels, emergency);
    if (candidate.isEmpty()) {
        _link.log(QStringLiteral("emergencyLayout: no layout on the emergency channel."));
        co_return LayoutRead::none();
    }
    LayoutRead read = co_await _queries.queryLayoutChecked(token, candidate);
    co_return read;
}

// Needs no channel list and touches no member after its single wait, so it takes no life watch.
QCoro::Task<LayoutRead> PageLayouts::queryLayoutByIdChecked(QString layoutId) {
    if (layoutId.isEmpty()) co_return LayoutRead::none();
    const QString token = _link.tokenFor("queryLayoutById");
    if (token.isEmpty()) co_return LayoutRead::unreached();
    LayoutRead read = co_await _queries.queryLayoutChecked(token, layoutId);
    co_return read;
}

}  // namespace corvane::services
