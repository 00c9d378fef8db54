#pragma once

// Changes this device's channels: the listened set (kept here and told to the
// backend) and the active send channel (told to the backend, kept on success).

#include "services/page/page_link.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace corvane::services {

class DeviceStore;

// How the log names the choice to listen on the pinned channels only (Main and the emergency channel).
inline const QString kPinnedChannelsOnly = QStringLiteral("Listen on the pinned channels only");

class ChannelSelection {
public:
    ChannelSelection(PageLink link, DeviceStore& prefs) : _link(std::move(link)), _prefs(prefs) {}

    // Applies and stores the choice (pinned channels always kept, the selection now
    // owned by this device) even without a token; true when the backend took it.
    // The backend is told for the user's action whose pass it takes.
    QCoro::Task<bool> selectChannels(ActionPass pass, QStringList chosen);
    // True when the backend took it; only then does the active channel change.
    QCoro::Task<bool> setActiveChannel(ActionPass pass, QString channelId);

private:
    PageLink _link;
    DeviceStore& _prefs;
};

}  // namespace corvane::services
