#pragma once

// The one way the start-up screens get a running local-network transport, or
// learn (from a line) why this sign-in has none.

#include "models/layout/account_settings.h"
#include "services/lan/lan_key_store.h"
#include "services/lan/lan_transport.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::services {

// What the start reads besides the caller's functions. The preferences are the run's: a
// quit may take them while the start waits, and the start then ends without a transport.
struct LanStartContext {
    QPointer<platform::PreferenceStore> prefs;
    // Its shared ring is the one the transport reads at every send and frame.
    std::optional<LanKeyStore> keyStore;
    LanTransport::Options options;
};

// The transport, listening and beaconing, or nothing; never throws.
QCoro::Task<std::unique_ptr<LanTransport>> startLanTransport(
    std::function<QString()> accountIdNow, models::AccountSettings settings, std::shared_ptr<LanArrivals> arrivals,
    std::function<std::optional<QString>()> emergencyChannelIdNow, std::function<QSet<QString>()> selectionNow,
    LanStartContext context);

}  // namespace corvane::services
