/*
 * Converts quick replies to layout items and back. For reading, the labels, the going overrides
 * and the read marks are each collected in their own forEachReply walk, and
 * quickReplySetFromLayout joins them into one value. For writing, quickRepliesItemSet wraps the
 * items from quickRepliesToItems in a tagged set. The tags written here are the ones the reading
 * side looks for, so the two must change together.
 */
#include "models/board/quick_reply_layout.h"

#include "models/layout/tag_grammar.h"

namespace corvane::models {

namespace {

// Matches both "quickreply" and "quickreplies": an item tagged either way is a reply.
const QString kItemMarker = QStringLiteral("quickrepl");

// Calls `visit(label, item)` for every quick-reply item with a non-blank label, in
// set and item order, until it returns false.
template <typename Visit>
void forEachReply(const Layout* layout, Visit visit) {
    if (!layout) return;
    for (const LayoutItemSet& set : layout->itemSets()) {
        for (const LayoutItem& item : set.items()) {
            // The item's own tag decides; the tag of the set around it is not consulted.
            // Lower-casing lets "QuickReply;" match the lower-case marker.
            if (!item.tag().toLower().contains(kItemMarker)) continue;
            const QString label = item.value().trimmed();
            if (label.isEmpty()) continue;
            // Returning, rather than breaking, ends the walk over the remaining sets as well.
            if (!visit(label, item)) return;
        }
    }
}

}  // namespace

QStringList quickRepliesFromLayout(const Layout* layout) {
    // Every copy is read: setup writes equal replies as they are, and a list read
    // with one copy less would be written back without it.
    QStringList out;
    forEachReply(layout, [&](const QString& label, const LayoutItem&) {
        out.append(label);
        // The size is taken after the append, so the walk stops once the fiftieth label is in.
        return out.size() < kMaxQuickReplies;
    });
    return out;
}

QMap<QString, bool> quickReplyGoingOverridesFromLayout(const Layout* layout) {
    QMap<QString, bool> out;
    forEachReply(layout, [&](const QString& label, const LayoutItem& item) {
        const auto going = tagValue(item.tag(), QStringLiteral("going"));
        // Only a value of 1 or 0 claims the label. An item with no such value is passed over, so a
        // later item with the same label can still set the meaning.
        if ((going == QStringLiteral("1") || going == QStringLiteral("0")) && !out.contains(label)) {
            out.insert(label, *going == QLatin1String("1"));
        }
        // There is no limit here, so the map can hold labels beyond the fifty that
        // quickRepliesFromLayout returns.
        return true;
    });
    return out;
}

QSet<QString> quickReplyReadFromLayout(const Layout* layout) {
    QSet<QString> out;
    forEachReply(layout, [&](const QString& label, const LayoutItem& item) {
        // One marked copy is enough to mark the label for all its copies.
        if (tagValue(item.tag(), QStringLiteral("read")) == QStringLiteral("1")) out.insert(label);
        return true;
    });
    return out;
}

QList<LayoutItem> quickRepliesToItems(const QStringList& labels, const QMap<QString, bool>& goingOverrides,
                                      const QSet<QString>& read) {
    QList<LayoutItem> out;
    out.reserve(labels.size());
    for (const QString& label : labels) {
        QString tag = QStringLiteral("quickreply;");
        // Labels are looked up exactly as given, while the readers above key by trimmed text; a
        // padded label would match neither an override nor a read mark.
        const auto it = goingOverrides.constFind(label);
        if (it != goingOverrides.constEnd()) {
            tag = it.value() ? QStringLiteral("quickreply;going=1;") : QStringLiteral("quickreply;going=0;");
        } else if (read.contains(label)) {
            tag = QStringLiteral("quickreply;read=1;");
        }
        // The size before the append serves as the item's position: 0, 1, 2 and so on.
        out.append(LayoutItem(label, out.size(), QStringLiteral("none"), tag));
    }
    return out;
}

LayoutItemSet quickRepliesItemSet(const QStringList& labels, const QMap<QString, bool>& goingOverrides,
                                  const QSet<QString>& read) {
    // The set's tag is what makes quickReplySetFromLayout report a customised list, even with no
    // labels. That keeps a saved empty list apart from no saved list.
    return LayoutItemSet(QStringLiteral("Replies"), labels.size(), QStringLiteral("white"), QStringLiteral("black"),
                         QStringLiteral("quickreplies;"), quickRepliesToItems(labels, goingOverrides, read));
}

QuickReplySet quickReplySetFromLayout(const Layout* layout) {
    if (!layout) return QuickReplySet();
    bool customized = false;
    for (const LayoutItemSet& set : layout->itemSets()) {
        // Affects only the flag and the layout id; replies in untagged sets are still returned.
        if (set.tag().toLower().contains(kQuickRepliesSetMarker)) customized = true;
    }
    return QuickReplySet(quickRepliesFromLayout(layout), quickReplyGoingOverridesFromLayout(layout),
                         quickReplyReadFromLayout(layout), customized,
                         customized ? std::optional<QString>(layout->layoutId()) : std::nullopt);
}

QStringList defaultQuickRepliesFor(ThemePack pack) {
    switch (pack) {
        case ThemePack::spaDim:
        case ThemePack::spaDaylight:
            return {QStringLiteral("On My Way"), QStringLiteral("Be There Soon"), QStringLiteral("Finishing up"),
                    QStringLiteral("Running 5 over"), QStringLiteral("Can't right now")};
        case ThemePack::classicDim:
        case ThemePack::classicDaylight: break;
    }
    // Serves both classic packs.
    return {QStringLiteral("On My Way"), QStringLiteral("Be There Soon"), QStringLiteral("Finishing Up"),
            QStringLiteral("Can't Make It"), QStringLiteral("Send Someone Else")};
}

}  // namespace corvane::models
