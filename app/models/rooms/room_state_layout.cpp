#include "models/rooms/room_state_layout.h"

#include "models/core/whole_number.h"
#include "models/layout/tag_grammar.h"

#include <QSet>

#include <limits>

namespace corvane::models {

namespace {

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
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const auto& b = buttons[i];
        QString tag =
            QStringLiteral("roomstate;id=") + b.id() + QStringLiteral(";tone=") + QString::number(b.tone()) + u';';
        if (b.alerts()) tag += QStringLiteral("alert;");
        if (b.countdown()) tag += QStringLiteral("countdown=") + QString::number(b.countdown()->count()) + u';';
        items.append(LayoutItem(b.label(), i, QStringLiteral("none"), tag));
    }
    return items;
}

QList<RoomStateButton> roomStatesFromItems(const QList<LayoutItem>& items, int max) {
    QList<RoomStateButton> buttons;
    if (max <= 0) return buttons;
    QSet<QString> claimed;
    for (const auto& item : items) {
        const QString& tag = item.tag();
        if (!tag.toLower().contains(QStringLiteral("roomstate"))) continue;
        const auto id = tagValue(tag, QStringLiteral("id"));
        if (!id) continue;
        if (claimed.contains(*id)) continue;
        claimed.insert(*id);
        if (item.value().trimmed().isEmpty()) continue;

        const auto tone = parseWholeNumber(tagValue(tag, QStringLiteral("tone")).value_or(QString()));
        const bool toneFits =
            tone && *tone >= std::numeric_limits<int>::min() && *tone <= std::numeric_limits<int>::max();
        const auto countdown = countdownFromSeconds(tagValue(tag, QStringLiteral("countdown")));
        buttons.append(RoomStateButton({.id = *id,
                                        .label = item.value(),
                                        .tone = toneFits ? int(*tone) : int(buttons.size()),
                                        .alerts = hasTagToken(tag, QStringLiteral("alert")),
                                        .countdown = countdown}));
        if (buttons.size() >= max) break;
    }
    return buttons;
}

QList<RoomStateButton> roomStatesFromLayout(const std::optional<Layout>& layout) {
    if (!layout) return {};
    QList<LayoutItem> items;
    for (const auto& set : layout->itemSets()) items.append(set.items());
    return roomStatesFromItems(items);
}

QString roomStateSetTag(const std::optional<QString>& channelId, const std::optional<QString>& columnTitle) {
    QString tag = QStringLiteral("roomstates;");
    if (channelId && !channelId->isEmpty()) tag += QStringLiteral("channel=") + *channelId + u';';
    if (columnTitle && !columnTitle->trimmed().isEmpty()) {
        QString title = *columnTitle;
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
