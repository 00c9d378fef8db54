#pragma once

// The account's room states inside the room-states settings layout.

#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"
#include "models/rooms/room_state.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::models {

// The settings layout's name and the marker of its item set.
inline const QString kRoomStatesLayoutName = QStringLiteral("Corvane Room States");

// One item per button: value = label, sortOrder = position, sound "none", tag
// "roomstate;id=<id>;tone=<tone>;" then "alert;" and "countdown=<s>;" when set.
QList<LayoutItem> roomStatesToItems(const QList<RoomStateButton>& buttons);
// Room-state items in order: an item without an id, a repeated id or a blank
// label is skipped; reading stops at `max` buttons.
QList<RoomStateButton> roomStatesFromItems(const QList<LayoutItem>& items, int max = 6);
// The items of all sets, set after set, read with the default maximum.
QList<RoomStateButton> roomStatesFromLayout(const std::optional<Layout>& layout);

// "roomstates;" then "channel=<id>;" and "rooms=<title>;" when given.
QString roomStateSetTag(const std::optional<QString>& channelId, const std::optional<QString>& columnTitle);
// The first non-empty "channel" (or "rooms") value of a room-states set.
std::optional<QString> roomStateChannelFromLayout(const std::optional<Layout>& layout);
std::optional<QString> roomColumnFromLayout(const std::optional<Layout>& layout);

// The one "States" set as the room-states layout holds it.
LayoutItemSet roomStatesItemSet(const QList<RoomStateButton>& buttons, const std::optional<QString>& channelId,
                                const std::optional<QString>& columnTitle);
// The buttons, channel and column title of the layout (an empty config without one).
RoomStateConfig roomStateConfigFromLayout(const std::optional<Layout>& layout);

}  // namespace corvane::models
