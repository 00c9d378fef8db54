#pragma once

// Storing a channel's alert sound. Two places hold one: the channel's own server
// preference (sounds 1 to 5 only) and a per-channel override in the account
// settings (any sound), which wins when present.

#include "models/signals/channel_item.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

namespace corvane::services {
class SignalRPageService;
}

namespace corvane::screens {

// Replaces, or with no sound removes, the channel's override. False when the
// settings cannot be read or their save fails; true without a write when nothing changes.
QCoro::Task<bool> writeSoundOverride(QPointer<services::SignalRPageService> page, services::ActionPass pass,
                                     QString channelId, std::optional<int> sound);

// Sounds 1 to 5 go to the channel's preference first; only once that took is the
// override removed, so a change that fails halfway keeps the old sound. Sounds 6
// and up go to the override only. Once the session's service went (a sign-out, a
// quit), nothing more is written: false, logged.
QCoro::Task<bool> storeChannelSound(QPointer<services::SignalRPageService> page, services::ActionPass pass,
                                    models::ChannelItem channel, int sound);

}  // namespace corvane::screens
