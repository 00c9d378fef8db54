/*
 * Builds the entries of two choosers from the current titles or channels and the stored value. In
 * both lists the first entry carries no value and means the default, and a stored value that is
 * not found comes last with its warning set.
 */
#include "screens/setup/rooms/room_state_choices.h"

#include "models/board/button_purpose.h"

#include <algorithm>

namespace corvane::screens::setup {

QList<ChoiceEntry> roomColumnChoices(const QStringList& titles, const std::optional<QString>& configured) {
    QList<ChoiceEntry> out;
    QString fallback = QStringLiteral("Where");
    if (!titles.isEmpty()) {
        // Keeps the index inside the titles whatever the lookup returns: with three titles, -1
        // becomes 0 and 5 becomes 2. The empty case must be ruled out first, as the upper bound
        // would be -1.
        const int index = std::clamp(models::defaultRoomColumnIndex(titles), 0, int(titles.size()) - 1);
        fallback = titles[index];
    }
    out << ChoiceEntry{fallback + QStringLiteral(" (default)"), std::nullopt, false};
    for (const QString& title : titles)
        if (!title.trimmed().isEmpty()) out << ChoiceEntry{title, title, false};
    if (configured && !titles.contains(*configured))
        out << ChoiceEntry{*configured + QStringLiteral(" (not in this layout)"), *configured, true};
    return out;
}

QList<ChoiceEntry> roomStateChannelChoices(const QList<models::ChannelItem>& channels,
                                           const std::optional<QString>& configured) {
    QList<ChoiceEntry> out;
    out << ChoiceEntry{QStringLiteral("Main"), std::nullopt, false};
    for (const auto& channel : channels)
        if (channel.type() == models::ChannelItem::kUserType)
            out << ChoiceEntry{channel.name(), channel.channelId(), false};
    const bool known = configured && std::any_of(channels.cbegin(), channels.cend(), [&](const auto& channel) {
                           return channel.channelId() == *configured;
                       });
    if (configured && !known) out << ChoiceEntry{QStringLiteral("(channel unavailable)"), *configured, true};
    return out;
}

}  // namespace corvane::screens::setup
