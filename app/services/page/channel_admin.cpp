/*
 * Turns administrative actions into JSON commands, one post for each. A public write first gets a
 * token and checks its input, answering false if either is missing, then builds its own fields and
 * hands them to _post, which adds the envelope, sends and logs. After a successful post the
 * channel writes drop the channel cache, and create, rename and delete also reload the names. The
 * public writes touch members after a wait only behind a life check, since the owner may be gone
 * by then.
 */
#include "services/page/channel_admin.h"

#include "platform/unawaited_task.h"
#include "services/app/ids.h"
#include "services/cloud/query_service.h"
#include "services/device/device_store.h"
#include "services/page/channel_book.h"
#include "services/page/command_service.h"
#include "services/page/page_layouts.h"
#include "services/page/session.h"

#include <algorithm>

namespace corvane::services {

using models::ChannelItem;
using models::Json;
using models::toUtf8;

// The layouts, queries and preferences are held by reference and must outlive this object.
ChannelAdmin::ChannelAdmin(PageLink link, PageLayouts& layouts, QueryService& queries, DeviceStore& prefs,
                           DeviceNamed deviceNamed)
    : _link(std::move(link)),
      _layouts(layouts),
      _queries(queries),
      _prefs(prefs),
      _deviceNamed(std::move(deviceNamed)) {}

QCoro::Task<bool> ChannelAdmin::_post(ActionPass pass, const char* name, Json own, QString token) {
    // Identity, command id and time are taken here, just before sending, so a command that waited
    // for a read first does not carry an early time.
    Json command = withEnvelope(std::move(own), commandEnvelope(_link.identity(), newCommandId(), _link.netNow()));
    const platform::LifeWatch life = _link.life;
    QCoro::Task<bool> posting = _link.commands.postFor(std::move(pass), std::move(command), token);
    const bool ok = co_await std::move(posting);
    // Only the log line needs the owner; the answer is returned either way, because the post has
    // already succeeded or failed.
    if (life.alive())
        _link.log(QLatin1String(name) + QStringLiteral(" POST ") +
                  (ok ? QStringLiteral("200 ✅") : QStringLiteral("FAILED ❌")));
    co_return ok;
}

// Prefers the Master layout, then the first channel in list order that has one, then an empty id.
// With no Master layout and channels holding "", "L2" and "L3", the answer is "L2". An empty
// answer does not stop the creation.
QCoro::Task<QString> ChannelAdmin::_layoutIdForNewChannel() {
    const QList<ChannelItem> channels = co_await _layouts.channelItems();
    if (channels.isEmpty()) {
        _link.log(QStringLiteral("CreateChannel layout: no channels returned — using empty LayoutId."));
        co_return QString();
    }
    const QString master = PageLayouts::firstLayoutId(channels, ChannelItem::kMasterType);
    if (!master.isEmpty()) {
        _link.log(QStringLiteral("CreateChannel layout: reusing Master channel layout."));
        co_return master;
    }
    for (const ChannelItem& channel : channels) {
        if (channel.layoutId().isEmpty()) continue;
        _link.log(
            QStringLiteral("CreateChannel layout: no Master layout — reusing \"%1\" layout.").arg(channel.name()));
        co_return channel.layoutId();
    }
    _link.log(QStringLiteral("CreateChannel layout: no channel carried a layout — using empty LayoutId."));
    co_return QString();
}

QCoro::Task<bool> ChannelAdmin::createChannel(ActionPass pass, QString name) {
    const QString token = _link.tokenFor("CreateChannel");
    if (token.isEmpty()) co_return false;
    // Surrounding spaces are dropped, so "  Ward 3 " is sent as "Ward 3" and a name of spaces
    // alone is refused.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        _link.log(QStringLiteral("CreateChannel skipped: empty name."));
        co_return false;
    }
    const platform::LifeWatch life = _link.life;
    const QString layoutId = co_await _layoutIdForNewChannel();
    // If the owner went away during the layout read, nothing is posted.
    if (!life.alive()) co_return false;
    Json own = Json::object();
    own["MessageName"] = "CreateChannel";
    // The id is made on this side. Besides it, only the name and the layout differ between new
    // channels; the other fields are fixed starting values.
    own["ChannelId"] = toUtf8(newGuid());
    own["ChannelName"] = toUtf8(trimmed);
    own["Type"] = 5;
    own["LayoutId"] = toUtf8(layoutId);
    own["EmergencySound"] = 1;
    own["SignalSound"] = 1;
    own["SignalExpirationInMinutes"] = 1;
    own["ReadOnlySignals"] = false;
    _link.log(QStringLiteral("Creating channel \"%1\" (layout=%2) …").arg(trimmed, layoutId));
    const bool ok = co_await _post(std::move(pass), "CreateChannel", std::move(own), token);
    if (ok && life.alive()) {
        // The cache is dropped before the reload, so a reload that reads it cannot be given the
        // list from before the change. A failed post leaves both alone.
        _layouts.invalidateChannelCache();
        _reloadNames();
    }
    co_return ok;
}

QCoro::Task<bool> ChannelAdmin::renameChannel(ActionPass pass, QString channelId, QString name) {
    const QString token = _link.tokenFor("RenameChannel");
    if (token.isEmpty()) co_return false;
    const QString trimmed = name.trimmed();
    // The id is tested as given and only the name is trimmed.
    if (channelId.isEmpty() || trimmed.isEmpty()) {
        _link.log(QStringLiteral("RenameChannel skipped: empty channelId/name."));
        co_return false;
    }
    Json own = Json::object();
    own["MessageName"] = "RenameChannel";
    own["ChannelId"] = toUtf8(channelId);
    own["NewChannelName"] = toUtf8(trimmed);
    _link.log(QStringLiteral("Renaming channel %1 to \"%2\" …").arg(channelId, trimmed));
    const platform::LifeWatch life = _link.life;
    const bool ok = co_await _post(std::move(pass), "RenameChannel", std::move(own), token);
    if (ok && life.alive()) {
        _layouts.invalidateChannelCache();
        _reloadNames();
    }
    co_return ok;
}

QCoro::Task<bool> ChannelAdmin::deleteChannel(ActionPass pass, QString channelId) {
    const QString token = _link.tokenFor("DeleteChannel");
    if (token.isEmpty()) co_return false;
    if (channelId.isEmpty()) {
        _link.log(QStringLiteral("DeleteChannel skipped: empty channelId."));
        co_return false;
    }
    Json own = Json::object();
    own["MessageName"] = "DeleteChannel";
    own["ChannelId"] = toUtf8(channelId);
    _link.log(QStringLiteral("Deleting channel %1 …").arg(channelId));
    const platform::LifeWatch life = _link.life;
    const bool ok = co_await _post(std::move(pass), "DeleteChannel", std::move(own), token);
    // When the owner is gone after a successful post, the answer is still true: the channel was
    // deleted, and only the local clean-up below is skipped.
    if (!ok || !life.alive()) co_return ok;
    _layouts.invalidateChannelCache();
    _link.channels.noteDeleted(channelId);
    if (_link.session.removeFromSelection(channelId)) {
        // Stored at once; a failed write must not bring the channel back here.
        platform::startUnawaited(_prefs.setSelectedChannels(_link.session.selectedChannels()),
                                 QStringLiteral("channel admin: selection"));
    }
    // Comes after the selection update, so whatever this triggers finds the selection without the
    // deleted channel.
    _link.channelTick();
    _reloadNames();
    co_return ok;
}

// An omitted value is filled from the channel, and the limits apply to that value too. The two
// limits differ: a sound of 9 becomes 1, while an expiry of 9 becomes 5 and an expiry of 0 becomes
// 1. Expiry comes before sound here, the reverse of setChannelPreferences; both are optional ints,
// so the compiler would not notice a swap.
Json ChannelAdmin::setChannelPreferencesFields(const ChannelItem& channel, std::optional<int> signalExpirationInMinutes,
                                               std::optional<int> signalSound) {
    int sound = signalSound.value_or(channel.signalSoundReceived());
    if (sound < 1 || sound > 5) sound = 1;
    const int expiry = std::clamp(signalExpirationInMinutes.value_or(channel.signalExpirationInMinutes()), 1, 5);
    Json fields = Json::object();
    fields["ChannelId"] = toUtf8(channel.channelId());
    fields["Active"] = channel.active();
    fields["EmergencySound"] = channel.emergencySound();
    fields["SignalExpirationInMinutes"] = expiry;
    fields["SignalSound"] = sound;
    fields["ReadOnlySignals"] = channel.readOnlySignals();
    return fields;
}

// The command carries the full set of fields, and those the caller leaves out come from the
// channel passed in. An outdated copy would therefore send outdated values.
QCoro::Task<bool> ChannelAdmin::setChannelPreferences(ActionPass pass, ChannelItem channel,
                                                      std::optional<int> signalSound,
                                                      std::optional<int> signalExpirationInMinutes) {
    const QString token = _link.tokenFor("SetChannelPreferences");
    if (token.isEmpty()) co_return false;
    if (channel.channelId().isEmpty()) {
        _link.log(QStringLiteral("SetChannelPreferences skipped: empty channelId."));
        co_return false;
    }
    const Json fields = setChannelPreferencesFields(channel, signalExpirationInMinutes, signalSound);
    Json own = Json::object();
    own["MessageName"] = "SetChannelPreferences";
    // The fields hold no "MessageName", so this copy cannot overwrite the one set above.
    for (auto it = fields.begin(); it != fields.end(); ++it) own[it.key()] = it.value();
    // Logs the sound after the limits, which may differ from the argument.
    _link.log(QStringLiteral("Setting preferences on %1 (signalSound=%2) …")
                  .arg(channel.channelId())
                  .arg(fields["SignalSound"].get<int>()));
    const platform::LifeWatch life = _link.life;
    const bool ok = co_await _post(std::move(pass), "SetChannelPreferences", std::move(own), token);
    // No name has changed, so the cache is dropped without reloading the names.
    if (ok && life.alive()) _layouts.invalidateChannelCache();
    co_return ok;
}

// Reads the device's current preferences before writing, because the command carries the mute flag
// and the layout along with the name. Sending the name without that read would replace them with
// made-up values.
QCoro::Task<bool> ChannelAdmin::renameDevice(ActionPass pass, QString name) {
    const QString token = _link.accessToken();
    if (token.isEmpty()) {
        _link.log(QStringLiteral("SetDevicePreferences skipped: not connected."));
        co_return false;
    }
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        _link.log(QStringLiteral("SetDevicePreferences skipped: empty name."));
        co_return false;
    }
    // Both ids are needed to look the device up, so a missing one ends the action before any
    // request.
    const QString account = _link.session.envelopeAccountId();
    const QString device = _link.session.deviceId.value_or(QString());
    if (account.isEmpty() || device.isEmpty()) {
        _link.log(QStringLiteral("SetDevicePreferences skipped: no accountId/deviceId yet."));
        co_return false;
    }
    const platform::LifeWatch life = _link.life;
    const std::optional<DevicePreferences> current =
        co_await _queries.device(account, device, token, _link.session.tenantOrDefault());
    // Must come before the result is examined, since the failure branch uses the link.
    if (!life.alive()) co_return false;
    if (!current) {
        // A read the closing session cut was not refused: the quit names the action.
        if (!_link.closed())
            _link.log(
                QStringLiteral("SetDevicePreferences ABORTED: could not read current device preferences — refusing "
                               "to send defaults (would clear the layout)."));
        co_return false;
    }
    Json own = Json::object();
    own["MessageName"] = "SetDevicePreferences";
    own["DeviceName"] = toUtf8(trimmed);
    // This flag and the two layout fields go back exactly as read.
    own["MuteAllSoundsOnDevice"] = current->muteAllSoundsOnDevice;
    own["UseDeviceLayout"] = current->useDeviceLayout;
    own["LayoutId"] = toUtf8(current->layoutId);
    own["AllowNotifications"] = false;
    own["OriginalVersion"] = 0;
    _link.log(QStringLiteral("Renaming device to \"%1\" (layout %2 preserved) …").arg(trimmed, current->layoutId));
    const bool ok = co_await _post(std::move(pass), "SetDevicePreferences", std::move(own), token);
    // Told only after a successful post, and given the trimmed name that was sent. The callback
    // may be empty.
    if (ok && life.alive() && _deviceNamed) _deviceNamed(trimmed);
    co_return ok;
}

}  // namespace corvane::services
