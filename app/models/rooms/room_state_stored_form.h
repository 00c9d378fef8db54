#pragma once

// A room-state button in its two stored forms, both written and read from the
// button's field list: an object of the list this computer caches, and an item
// of the account's room-states layout. Readers are lenient and never throw.

#include "models/core/json_read.h"
#include "models/layout/layout_item.h"
#include "models/rooms/room_state.h"

namespace corvane::models {

// {"id", "label", "tone", "alerts", "countdown" (when set)}.
Json roomStateButtonToCache(const RoomStateButton& button);
// The fields the object holds; a field missing or of a type it cannot read keeps
// its default, the tone `position`. Nothing is checked: the caller decides what
// a usable button is.
RoomStateButtonData roomStateButtonFromCache(const Json& object, int position);

// Value = label, sound "none", tag "roomstate;id=<id>;tone=<tone>;" then "alert;"
// and "countdown=<s>;" when set.
LayoutItem roomStateButtonToItem(const RoomStateButton& button, qint64 sortOrder);
// Read like roomStateButtonFromCache, from the item's value and tag tokens.
RoomStateButtonData roomStateButtonFromItem(const LayoutItem& item, int position);

}  // namespace corvane::models
