#pragma once

// A presence travelling as a page: its readable message, the composed values and
// tags, the presence tag, and the reader that turns a received page back into a
// presence.

#include "models/board/composed_item.h"
#include "models/people/presence.h"
#include "models/signals/signal_notification.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

struct PresenceComposed {
    QString message;
    // The presence tag, then the empty text.
    QStringList tags;
    // Who, then where.
    QStringList values;

    friend bool operator==(const PresenceComposed&, const PresenceComposed&) = default;
};

// "#12 (Blue coat) → Room 2 · With staff", "#12 checked out", "Reception → Room 4".
PresenceComposed presenceComposed(const Presence& presence);
// "status;presence;kind=patient;n=12;label=…;state=…;slabel=…;trail=…;marks=…;room=…;since=…;gone;"
QString presenceTag(const Presence& presence);

// The item's tag holds the bare token "presence".
bool isPresenceItem(const notifications::LayoutItem& item);
bool isPresenceSignal(const NotifySignalBroadcasted& page);
// The presence the page carries; its `movedAt` is the page's creation time, or
// `now` (the current time when not given) for a page without one.
std::optional<Presence> presenceOfSignal(const NotifySignalBroadcasted& page,
                                         std::optional<Timestamp> now = std::nullopt);

}  // namespace corvane::models
