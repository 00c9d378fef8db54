#pragma once

// Which of two emergencies is the newer: the order the backend received them, by its own
// clock, when both copies say; else the order they arrived here. A sender's clock never
// decides, so an emergency stamped ahead cannot silence the ones sent after it.

#include "models/signals/signal_notification.h"

namespace corvane::models {

// `arrived`, which reached this computer after `before`, is the newer of the two.
bool comesAfter(const NotifySignalBroadcasted& arrived, const NotifySignalBroadcasted& before);

// Of two pages whose arrival here is unknown (a list the backend answered, a page carried
// from another session), `a` is the newer by the backend's receipt; none when a copy
// does not carry it.
std::optional<bool> receivedLater(const NotifySignalBroadcasted& a, const NotifySignalBroadcasted& b);

}  // namespace corvane::models
