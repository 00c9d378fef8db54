/*
 * Changes the listened channels and the active send channel, each by posting an enveloped command
 * under the caller's action pass. The two differ in order: a selection is applied to the session
 * and handed to the store before the post, while the active channel changes in the session only
 * after the backend said yes. A life watch taken before each post decides whether the link may
 * still be used once it returns.
 */
#include "services/page/channel_selection.h"

#include "platform/unawaited_task.h"
#include "services/device/device_store.h"
#include "services/page/command_service.h"
#include "services/page/send_channel_rules.h"
#include "services/page/session.h"

namespace corvane::services {

using models::Json;
using models::toUtf8;

QCoro::Task<bool> ChannelSelection::selectChannels(ActionPass pass, QStringList chosen) {
    Session& session = _link.session;
    const QStringList pinned = session.pinnedChannelIds();
    const QStringList outgoing = outgoingSelectedChannels(chosen, pinned);
    session.setSelectedChannels(outgoing);
    session.selectionOwned = true;
    // The store writes at once; its outcome is not waited for, as a failed write
    // must not undo what the user just chose.
    platform::startUnawaited(_prefs.setSelectedChannels(session.selectedChannels()),
                             QStringLiteral("channel selection: selection"));
    platform::startUnawaited(_prefs.setSelectionOwned(), QStringLiteral("channel selection: owned"));
    _link.channelTick();

    // Checked after the local change, so a missing token costs only the post: false means the
    // backend did not take the choice, not that it was dropped.
    const QString token = _link.accessToken();
    if (token.isEmpty()) {
        _link.log(QStringLiteral("SelectChannels applied locally (not connected)."));
        co_return false;
    }
    Json channels = Json::array();
    for (const QString& id : outgoing) channels.push_back(toUtf8(id));
    Json own = Json::object();
    own["MessageName"] = "SelectDeviceChannels";
    own["Channels"] = std::move(channels);
    Json command = withEnvelope(std::move(own), commandEnvelope(_link.identity(), newCommandId(), _link.netNow()));
    _link.log(QStringLiteral("Selecting %1 channels (incl. %2 pinned) …").arg(outgoing.size()).arg(pinned.size()));
    // Must be taken before the suspension below, since what the link refers to may go while the
    // post is under way.
    const platform::LifeWatch life = _link.life;
    const bool ok = co_await _link.commands.postFor(std::move(pass), std::move(command), token);
    if (!life.alive()) co_return ok;
    _link.log(QStringLiteral("SelectDeviceChannels POST ") +
              (ok ? QStringLiteral("200 ✅") : QStringLiteral("FAILED ❌")));
    co_return ok;
}

QCoro::Task<bool> ChannelSelection::setActiveChannel(ActionPass pass, QString channelId) {
    const QString token = _link.tokenFor("SetActiveChannel");
    if (token.isEmpty()) co_return false;
    if (channelId.isEmpty()) {
        _link.log(QStringLiteral("SetActiveChannel skipped: empty channelId."));
        co_return false;
    }
    Json own = Json::object();
    own["MessageName"] = "SetActiveChannel";
    own["NewChannel"] = toUtf8(channelId);
    Json command = withEnvelope(std::move(own), commandEnvelope(_link.identity(), newCommandId(), _link.netNow()));
    _link.log(QStringLiteral("Setting active channel to %1 …").arg(channelId));
    const platform::LifeWatch life = _link.life;
    const bool ok = co_await _link.commands.postFor(std::move(pass), std::move(command), token);
    // The caller still gets the backend's answer, but the session is neither written nor told of a
    // change.
    if (!life.alive()) co_return ok;
    _link.log(QStringLiteral("SetActiveChannel POST ") + (ok ? QStringLiteral("200 ✅") : QStringLiteral("FAILED ❌")));
    if (ok) {
        // The id was taken by value, so it lives in the coroutine's frame and is still valid after
        // the wait; a reference might not be.
        _link.session.activeChannelId = channelId;
        _link.channelTick();
    }
    co_return ok;
}

}  // namespace corvane::services
