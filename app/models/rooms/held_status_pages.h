#pragma once

// Room-state pages that named no room known here. A room renamed on another
// computer is announced under its new name before this computer has read the
// renamed board again; such a page is held until the rooms are read again and
// then matched once more. Bounded: past the limit the oldest page goes.

#include "models/signals/signal_notification.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::models {

class HeldStatusPages {
public:
    static constexpr int kMaxHeld = 32;

    // The name a status page is about: its first non-blank value that is not the state.
    static std::optional<QString> nameOf(const NotifySignalBroadcasted& page);

    // Holds a page whose room is not known. True when the rooms should be read
    // again for it: no read is asked yet, and its name was not already missing
    // from the rooms as last read (a page about some other board asks once).
    bool hold(const NotifySignalBroadcasted& page);
    // The held pages, oldest first; none are held afterwards.
    QList<NotifySignalBroadcasted> take();
    // A name that the rooms, read again, still do not hold.
    void markUnknown(const QString& name);
    // After the rooms were read again: each held page, oldest first, goes to
    // |place|; the names of those it could not place are marked unknown.
    void replay(const std::function<bool(const NotifySignalBroadcasted&)>& place);
    // The board changed: every name may be a room now.
    void forgetUnknown() { _unknown.clear(); }
    int size() const { return int(_pages.size()); }

private:
    QList<NotifySignalBroadcasted> _pages;
    QSet<QString> _unknown;
    bool _readAsked = false;
};

}  // namespace corvane::models
