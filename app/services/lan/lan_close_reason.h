#pragma once

#include <QString>

namespace corvane::services {

// Why an inbound connection is closed after a chunk.
enum class LanCloseReason { oversizedFrame, notAPeer, authenticationFailed };

// "LanCloseReason.oversizedFrame" and so on.
inline QString toText(LanCloseReason reason) {
    switch (reason) {
        case LanCloseReason::oversizedFrame: return QStringLiteral("LanCloseReason.oversizedFrame");
        case LanCloseReason::notAPeer: return QStringLiteral("LanCloseReason.notAPeer");
        case LanCloseReason::authenticationFailed: return QStringLiteral("LanCloseReason.authenticationFailed");
    }
    return QStringLiteral("LanCloseReason.notAPeer");
}

}  // namespace corvane::services
