#pragma once

#include <QMetaType>
#include <QString>

namespace corvane::services {

// The state of the hub link as the page service publishes it. `idle` is never
// published: it is what a screen holds before the first event.
enum class PageConnectionState {
    idle,
    connecting,
    connected,
    reconnecting,
    disconnected,
    failed,
};

// "PageConnectionState.connected" and so on, for log lines.
QString toText(PageConnectionState state);

}  // namespace corvane::services

Q_DECLARE_METATYPE(corvane::services::PageConnectionState)
