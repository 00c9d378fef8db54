/*
 * Keeps pages about rooms not known yet. hold stores a page and asks for at most one read until
 * take clears the flag. replay then offers each page once more and remembers the names that still
 * fail, so those ask for no read while remembered.
 */
#include "models/rooms/held_status_pages.h"

#include "models/rooms/room_signals.h"

#include <utility>

namespace corvane::models {

std::optional<QString> HeldStatusPages::nameOf(const NotifySignalBroadcasted& page) {
    for (const auto& item : page.composedMessage())
        if (!isStatusChangeItem(item) && !item.value().trimmed().isEmpty()) return item.value();
    return std::nullopt;
}

bool HeldStatusPages::hold(const NotifySignalBroadcasted& page) {
    const std::optional<QString> name = nameOf(page);
    if (!name) return false;
    if (_pages.size() >= kMaxHeld) _pages.removeFirst();
    _pages.append(page);
    if (_readAsked || _unknown.contains(*name)) return false;
    _readAsked = true;
    return true;
}

QList<NotifySignalBroadcasted> HeldStatusPages::take() {
    _readAsked = false;
    return std::exchange(_pages, {});
}

void HeldStatusPages::replay(const std::function<bool(const NotifySignalBroadcasted&)>& place) {
    // Taken out before the loop, so a page that place hands back to hold joins the new list, not
    // the one being walked.
    const QList<NotifySignalBroadcasted> held = take();
    for (const NotifySignalBroadcasted& page : held) {
        if (place(page)) continue;
        if (const std::optional<QString> name = nameOf(page)) markUnknown(*name);
    }
}

void HeldStatusPages::markUnknown(const QString& name) {
    // Bounded like the pages: a stream of made-up names cannot grow it.
    if (_unknown.size() >= kMaxHeld) _unknown.clear();
    _unknown.insert(name);
}

}  // namespace corvane::models
