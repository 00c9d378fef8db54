/*
 * Works out the words and numbers around a starter apply from values it is handed; it keeps no
 * state and writes nothing. The confirmation text combines the set, the merge result and two
 * results of functions here: the channels sharing the board and the pack to switch to. The landed
 * count compares a board with the set column by column.
 */
#include "screens/setup/start/starter_copy.h"

namespace corvane::screens::setup {

namespace {

const QString kComma = QStringLiteral(", ");

QString columnsText(const models::StarterSet& set) {
    return QStringLiteral("Who: ") + set.who().join(kComma) + QStringLiteral("\nWhat: ") + set.what().join(kComma) +
           QStringLiteral("\nWhere: ") + set.where().join(kComma);
}

// Only appends an "s" for any count but 1: "1 button", "0 buttons", "3 buttons". A word with an
// irregular plural would come out wrong.
QString plural(qsizetype count, const QString& word) {
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

QString starterConfirmCopy(const models::StarterSet& set, const models::StarterMerge& merge, models::StarterMode mode,
                           const QStringList& alsoAffects, std::optional<models::ThemePack> themeTo) {
    // Starts with a space because it follows the sentence about all devices, and is empty when no
    // other channel shares the board.
    const QString tail = alsoAffects.isEmpty() ? QString()
                                               : QStringLiteral(" They will also change on: ") +
                                                     alsoAffects.join(kComma) + QStringLiteral(".");
    const QString everywhere = QStringLiteral("This applies to all devices on this account.");
    // Adding returns here, so the removed labels and the theme play no part in its text.
    if (mode == models::StarterMode::add)
        return QStringLiteral("This adds ") + plural(merge.added, QStringLiteral("button")) +
               QStringLiteral(" and removes nothing. Buttons you already have are left alone.\n\n") + columnsText(set) +
               QStringLiteral("\n\n") + everywhere + tail;
    // Lists each removed label by name, or says that the buttons already match when the merge
    // removes none.
    QString text = merge.removed.isEmpty() ? QStringLiteral("Your buttons already match this set.\n\n")
                                           : QStringLiteral("This DELETES ") + QString::number(merge.removed.size()) +
                                                 QStringLiteral(" of your buttons and cannot be undone.\n\nDeleted: ") +
                                                 merge.removed.join(kComma) + QStringLiteral("\n\n");
    text += QStringLiteral("Kept instead:\n") + columnsText(set);
    text += QStringLiteral("\n\nRoom states, lists, quick replies and the floor plan are replaced too");
    if (themeTo) text += QStringLiteral(", and this screen switches to ") + models::themePackDisplayName(*themeTo);
    text += QStringLiteral(".\n\n") + everywhere + tail;
    return text;
}

QStringList starterAlsoAffects(const std::optional<models::Layout>& loaded,
                               const QList<models::ChannelItem>& boardChannels,
                               const std::optional<QString>& selectedChannelId) {
    // Without this check, channels with an empty layout id would count as sharing a board that has
    // no id either.
    if (!loaded || loaded->layoutId().isEmpty()) return {};
    QStringList names;
    for (const models::ChannelItem& channel : boardChannels)
        if (channel.channelId() != selectedChannelId.value_or(QString()) && channel.layoutId() == loaded->layoutId())
            names << channel.name();
    return names;
}

int starterLandedCount(const models::Layout& layout, const models::StarterSet& set) {
    // No target columns means nothing can have landed, hence 0.
    const auto targets = models::starterTargetIndices(layout);
    if (!targets) return 0;
    int count = 0;
    for (size_t c = 0; c < 3; ++c) {
        const qsizetype index = (*targets)[c];
        // Skips a column whose target index lies outside the board; the others still count.
        if (index < 0 || index >= layout.itemSets().size()) continue;
        QStringList present;
        for (const models::LayoutItem& item : layout.itemSets()[index].items()) present << item.value();
        // Counts labels of the set, not buttons: a label found twice on the board adds 1, and a
        // different case does not match.
        for (const QString& label : set.columns()[c])
            if (present.contains(label)) ++count;
    }
    return count;
}

std::optional<models::ThemePack> starterThemeSwitch(models::ThemePack current, models::StarterKind kind) {
    const models::ThemePack target = models::packForFamily(current, models::StarterKindInfo::family(kind));
    // An unchanged pack gives no value, which also leaves the theme sentence out of the
    // confirmation.
    if (target == current) return std::nullopt;
    return target;
}

}  // namespace corvane::screens::setup
