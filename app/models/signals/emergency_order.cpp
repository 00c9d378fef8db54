#include "models/signals/emergency_order.h"

namespace corvane::models {

std::optional<bool> receivedLater(const NotifySignalBroadcasted& a, const NotifySignalBroadcasted& b) {
    if (!a.received() || !b.received()) return std::nullopt;
    return *b.received() < *a.received();
}

bool comesAfter(const NotifySignalBroadcasted& arrived, const NotifySignalBroadcasted& before) {
    // The same receipt (or none to compare): the later arrival here is the newer.
    if (!arrived.received() || !before.received()) return true;
    return !(*arrived.received() < *before.received());
}

}  // namespace corvane::models
