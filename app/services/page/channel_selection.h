#pragma once

// Changes this device's channels: the listened set (kept here and told to the
// backend) and the active send channel (told to the backend, kept on success).

#include "services/page/page_link.h"

#include <QCoroTask>
#include <QStringList>

namespace corvane::services {

class DeviceStore;

class ChannelSelection {
public:
    ChannelSelection(PageLink link, DeviceStore& prefs) : _link(std::move(link)), _prefs(prefs) {}

    // Applies and stores the choice (pinned channels always kept, the selection now
    // owned by this device) even without a token; true when the backend took it.
    QCoro::Task<bool> selectChannels(QStringList chosen);
    // True when the backend took it; only then does the active channel change.
    QCoro::Task<bool> setActiveChannel(QString channelId);

private:
    PageLink _link;
    DeviceStore& _prefs;
};

}  // namespace corvane::services
