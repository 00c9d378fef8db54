/*
 * Gives each connection state the fixed text used in log lines.
 */
#include "services/page/page_connection_state.h"

namespace corvane::services {

QString toText(PageConnectionState state) {
    // There is no default label, so the compiler can warn when a new state is added without its
    // text.
    switch (state) {
        case PageConnectionState::idle: return QStringLiteral("PageConnectionState.idle");
        case PageConnectionState::connecting: return QStringLiteral("PageConnectionState.connecting");
        case PageConnectionState::connected: return QStringLiteral("PageConnectionState.connected");
        case PageConnectionState::reconnecting: return QStringLiteral("PageConnectionState.reconnecting");
        case PageConnectionState::disconnected: return QStringLiteral("PageConnectionState.disconnected");
        case PageConnectionState::failed: return QStringLiteral("PageConnectionState.failed");
    }
    // Reached only by a value outside the enum, such as one from a cast.
    return QStringLiteral("PageConnectionState.idle");
}

}  // namespace corvane::services
