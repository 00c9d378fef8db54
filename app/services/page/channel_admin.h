#pragma once

// Channel administration and this device's name: create, rename, delete a
// channel, its preferences, and renaming the device without clearing its
// layout. Each command is posted once; every failure is a false answer.

#include "models/signals/channel_item.h"
#include "services/page/page_link.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::services {

class DeviceStore;
class PageLayouts;
class QueryService;

class ChannelAdmin {
public:
    // Reloads the channel names, forced; may be empty.
    using ReloadNames = std::function<void()>;
    using DeviceNamed = std::function<void(const QString& name)>;

    ChannelAdmin(PageLink link, PageLayouts& layouts, QueryService& queries, DeviceStore& prefs,
                 DeviceNamed deviceNamed);

    // The writes, each for the user's action whose pass it takes.
    QCoro::Task<bool> createChannel(ActionPass pass, QString name);
    QCoro::Task<bool> renameChannel(ActionPass pass, QString channelId, QString name);
    QCoro::Task<bool> deleteChannel(ActionPass pass, QString channelId);
    QCoro::Task<bool> setChannelPreferences(ActionPass pass, models::ChannelItem channel,
                                            std::optional<int> signalSound = {},
                                            std::optional<int> signalExpirationInMinutes = {});
    // The keys of "SetChannelPreferences" after "ChannelId": sound 1..5 (else 1), expiry clamped to 1..5.
    static models::Json setChannelPreferencesFields(const models::ChannelItem& channel,
                                                    std::optional<int> signalExpirationInMinutes,
                                                    std::optional<int> signalSound);
    QCoro::Task<bool> renameDevice(ActionPass pass, QString name);

    ReloadNames reloadChannelNames;

private:
    QCoro::Task<QString> _layoutIdForNewChannel();
    // Made for the action whose pass it takes, which names it.
    QCoro::Task<bool> _post(ActionPass pass, const char* name, models::Json own, QString token);
    void _reloadNames() {
        if (reloadChannelNames) reloadChannelNames();
    }

    PageLink _link;
    PageLayouts& _layouts;
    QueryService& _queries;
    DeviceStore& _prefs;
    DeviceNamed _deviceNamed;
};

}  // namespace corvane::services
