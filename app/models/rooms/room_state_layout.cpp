/*
 * Turns the account's room-state buttons into layout items and back, and keeps the channel and
 * column title in the tag of the set around them. The conversion of a single button is left to the
 * stored-form functions; this code decides which items count and in what order. Reading a whole
 * config makes three independent passes over the layout: buttons come from the items of every set,
 * while channel and title come only from sets whose tag carries the marker.
 */
#include "models/rooms/room_state_layout.h"

#include "models/layout/tag_grammar.h"
#include "models/rooms/room_state_stored_form.h"

#include <QSet>

namespace corvane::models {

namespace {

// A marked set with a missing or empty value does not end the search, so channel and title may
// come from different sets.
std::optional<QString> roomStatesSetValue(const std::optional<Layout>& layout, const QString& key) {
    if (!layout) return std::nullopt;
    for (const auto& set : layout->itemSets()) {
        if (!set.tag().toLower().contains(QStringLiteral("roomstates"))) continue;
        if (auto v = tagValue(set.tag(), key); v && !v->isEmpty()) return v;
    }
    return std::nullopt;
}

}  // namespace

QList<LayoutItem> roomStatesToItems(const QList<RoomStateButton>& buttons) {
    QList<LayoutItem> items;
    items.reserve(buttons.size());
    for (qsizetype i = 0; i < buttons.size(); ++i) items.append(roomStateButtonToItem(buttons[i], i));
    return items;
}

QList<RoomStateButton> roomStatesFromItems(const QList<LayoutItem>& items, int max) {
    QList<RoomStateButton> buttons;
    // The limit below is tested after an append, so without this line a `max` of 0 would still
    // return one button.
    if (max <= 0) return buttons;
    QSet<QString> claimed;
    for (const auto& item : items) {
        if (!item.tag().toLower().contains(QStringLiteral("roomstate"))) continue;
        // The fallback tone is the number of buttons accepted so far, so skipped items do not
        // shift it.
        auto data = roomStateButtonFromItem(item, static_cast<int>(buttons.size()));
        // An item with a blank label still claims its id.
        if (data.id.isEmpty() || claimed.contains(data.id)) continue;
        // Claiming comes before the label test: if the first item with id "a" is blank and a
        // second one has a label, neither becomes a button.
        claimed.insert(data.id);
        if (data.label.trimmed().isEmpty()) continue;
        buttons.append(RoomStateButton(std::move(data)));
        if (buttons.size() >= max) break;
    }
    return buttons;
}

QList<RoomStateButton> roomStatesFromLayout(const std::optional<Layout>& layout) {
    if (!layout) return {};
    QList<LayoutItem> items;
    // Joining the sets first makes the maximum and the check for repeated ids span all of them:
    // two sets of four usable items give four buttons and then two.
    for (const auto& set : layout->itemSets()) items.append(set.items());
    return roomStatesFromItems(items);
}

QString roomStateSetTag(const std::optional<QString>& channelId, const std::optional<QString>& columnTitle) {
    QString tag = QStringLiteral("roomstates;");
    if (channelId && !channelId->isEmpty()) tag += QStringLiteral("channel=") + *channelId + u';';
    if (columnTitle && !columnTitle->trimmed().isEmpty()) {
        QString title = *columnTitle;
        // A semicolon ends a token, so one inside the title would cut it short: "Rooms; east" is
        // stored as "rooms=Rooms east;".
        title.remove(u';');
        tag += QStringLiteral("rooms=") + title.trimmed() + u';';
    }
    return tag;
}

std::optional<QString> roomStateChannelFromLayout(const std::optional<Layout>& layout) {
    return roomStatesSetValue(layout, QStringLiteral("channel"));
}

std::optional<QString> roomColumnFromLayout(const std::optional<Layout>& layout) {
    return roomStatesSetValue(layout, QStringLiteral("rooms"));
}

LayoutItemSet roomStatesItemSet(const QList<RoomStateButton>& buttons, const std::optional<QString>& channelId,
                                const std::optional<QString>& columnTitle) {
    return LayoutItemSet(QStringLiteral("States"), buttons.size(), QStringLiteral("white"), QStringLiteral("black"),
                         roomStateSetTag(channelId, columnTitle), roomStatesToItems(buttons));
}

RoomStateConfig roomStateConfigFromLayout(const std::optional<Layout>& layout) {
    return RoomStateConfig(roomStatesFromLayout(layout), roomStateChannelFromLayout(layout),
                           roomColumnFromLayout(layout));
}

}  // namespace corvane::models
