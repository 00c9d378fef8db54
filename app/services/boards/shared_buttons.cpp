/*
 * Finds the buttons that boards of different channels share, carries edits of them over to other
 * boards, and lists buttons that could be taken over from elsewhere. otherChannelBoards loads the
 * boards, and sharedIdsIn, layoutsHolding and bucketFor work on such a list without further reads.
 * syncSharedButtons instead reads each board anew, lets syncedSets compute the change and writes
 * the result. A shared button is recognised by its button id, whatever its label or column.
 */
#include "services/boards/shared_buttons.h"

#include "models/layout/layout_purposes.h"
#include "services/boards/boards_log.h"

#include <QLoggingCategory>

namespace corvane::services {

using models::LayoutItem;
using models::LayoutItemSet;

namespace {

// The same label under two purposes gives two keys; spaces around the label are ignored, letter
// case is not.
QString purposeKey(models::ButtonPurpose purpose, const LayoutItem& item) {
    return models::buttonPurposeName(purpose) + QLatin1Char(':') + item.value().trimmed();
}

}  // namespace

QCoro::Task<QList<ChannelBoard>> otherChannelLayouts(BoardOps ops, QString excludedLayoutId) {
    QCoro::Task<OtherBoards> reading = otherChannelBoards(std::move(ops), std::move(excludedLayoutId));
    OtherBoards read = co_await std::move(reading);
    // The complete flag is dropped here, so a caller that must know whether a board was missed
    // needs otherChannelBoards.
    co_return read.boards;
}

QCoro::Task<OtherBoards> otherChannelBoards(BoardOps ops, QString excludedLayoutId) {
    QCoro::Task<QList<models::ChannelItem>> listing = ops.channelItems();
    const QList<models::ChannelItem> channels = co_await std::move(listing);
    OtherBoards read;
    // An account always has channels: an empty list is one that could not be read.
    read.complete = !channels.isEmpty();
    QSet<QString> tried;
    for (const auto& channel : channels) {
        const qint64 type = channel.type();
        if (type != models::ChannelItem::kMasterType && type != models::ChannelItem::kUserType) continue;
        const QString id = channel.layoutId();
        if (id.isEmpty() || id == excludedLayoutId || tried.contains(id)) continue;
        // Marked before loading, so a board that fails is not tried again. When two channels use
        // one board, it is listed under the first of them only.
        tried.insert(id);
        std::optional<models::Layout> layout;
        bool reached = false;
        try {
            if (ops.queryLayoutChecked) {
                QCoro::Task<LayoutRead> loading = ops.queryLayoutChecked(id);
                const LayoutRead answer = co_await std::move(loading);
                reached = answer.reached;
                layout = answer.layout;
            } else {
                QCoro::Task<std::optional<models::Layout>> loading = ops.queryLayoutById(id);
                layout = co_await std::move(loading);
                reached = layout.has_value();
            }
        } catch (...) {
            // A board that does not load is left out.
        }
        // A checked read that reports no board but was reached leaves the list complete. Without
        // the checked read, a missing board cannot be told from a failed one, so it makes the list
        // incomplete, as an exception does.
        if (!reached) read.complete = false;
        if (layout) read.boards.append({channel, *layout});
    }
    co_return read;
}

QMap<QString, QStringList> sharedIdsIn(const QList<ChannelBoard>& boards) {
    QMap<QString, QStringList> ids;
    for (const auto& board : boards)
        for (const auto& set : board.layout.itemSets())
            for (const auto& item : set.items()) {
                const auto id = item.buttonId();
                if (!id) continue;
                QStringList& names = ids[*id];
                // A button that occurs twice on one channel's board names the channel once.
                if (!names.contains(board.channel.name())) names.append(board.channel.name());
            }
    return ids;
}

QStringList layoutsHolding(const QList<ChannelBoard>& boards, const QSet<QString>& buttonIds) {
    QStringList ids;
    for (const auto& board : boards) {
        bool holds = false;
        for (const auto& set : board.layout.itemSets())
            for (const auto& item : set.items()) {
                const auto id = item.buttonId();
                if (id && buttonIds.contains(*id)) holds = true;
            }
        if (holds) ids.append(board.layout.layoutId());
    }
    return ids;
}

SyncedSets syncedSets(const QList<LayoutItemSet>& sets, const QMap<QString, LayoutItem>& edited) {
    SyncedSets result;
    QList<LayoutItemSet> out;
    bool anyChanged = false;
    for (const auto& set : sets) {
        QList<LayoutItem> items = set.items();
        bool changed = false;
        for (int i = 0; i < items.size(); ++i) {
            const auto id = items.at(i).buttonId();
            if (!id || !edited.contains(*id)) continue;
            const LayoutItem& wanted = edited[*id];
            const LayoutItem& here = items.at(i);
            // The sort order is left out of the comparison, as a button keeps its own place on
            // each board.
            if (here.value() == wanted.value() && here.sound() == wanted.sound() && here.tag() == wanted.tag())
                continue;
            // An edit that would give the column two buttons with the same trimmed label is
            // skipped and reported. The check sees edits already made to this column: once A has
            // become C, B may become A.
            bool clash = false;
            for (int j = 0; j < items.size(); ++j)
                if (j != i && items.at(j).value().trimmed() == wanted.value().trimmed()) clash = true;
            if (clash) {
                result.conflicts.append(QLatin1Char('"') + wanted.value() + QStringLiteral("\" in \"") + set.name() +
                                        QLatin1Char('"'));
                continue;
            }
            items[i] = LayoutItem(wanted.value(), here.sortOrder(), wanted.sound(), wanted.tag());
            changed = true;
        }
        out.append(changed ? set.withItems(items) : set);
        anyChanged = anyChanged || changed;
    }
    // Left unset when nothing changed, even if there were conflicts, which tells syncSharedButtons
    // to skip the write.
    if (anyChanged) result.sets = out;
    return result;
}

QCoro::Task<SharedSyncResult> syncSharedButtons(BoardOps ops, QList<LayoutItemSet> editedSets, QStringList layoutIds) {
    SharedSyncResult result;
    QMap<QString, LayoutItem> edited;
    // Buttons without an id are not shared and are ignored; if an id occurs twice, the later item
    // wins.
    for (const auto& set : editedSets)
        for (const auto& item : set.items())
            if (const auto id = item.buttonId()) edited.insert(*id, item);
    if (edited.isEmpty()) co_return result;

    QSet<QString> done;
    for (const QString& id : layoutIds) {
        if (done.contains(id)) continue;
        done.insert(id);
        std::optional<models::Layout> board;
        try {
            QCoro::Task<std::optional<models::Layout>> loading = ops.queryLayoutById(id);
            board = co_await std::move(loading);
        } catch (...) {
        }
        // One failing board marks the whole result but does not stop the rest, and boards already
        // written stay written.
        if (!board) {
            result.ok = false;
            continue;
        }
        const SyncedSets synced = syncedSets(board->itemSets(), edited);
        result.conflicts.append(synced.conflicts);
        if (!synced.sets) continue;
        bool written = false;
        try {
            QCoro::Task<bool> writing = ops.replaceLayoutItemSets(id, *synced.sets);
            written = co_await std::move(writing);
        } catch (...) {
        }
        if (!written) {
            result.ok = false;
            continue;
        }
        if (!id.isEmpty()) {
            qCInfo(lcBoards).noquote() << QStringLiteral("Layout ") + id +
                                              QStringLiteral(" changed here — notifying screens.");
            if (ops.publishLayoutUpdate) ops.publishLayoutUpdate(id);
        }
    }
    co_return result;
}

QList<BucketButton> bucketFor(const QList<ChannelBoard>& boards, const QList<LayoutItemSet>& setsHere,
                              const std::optional<QString>& roomColumnTitle, bool skipSameLabel) {
    // Both sides are resolved with the same room column title, so the keys of this board and the
    // others can be compared.
    const auto here = models::LayoutPurposes::of(setsHere, roomColumnTitle, false);
    QSet<QString> idsHere;
    QSet<QString> keysHere;
    for (int s = 0; s < setsHere.size(); ++s) {
        const auto& items = setsHere.at(s).items();
        for (int i = 0; i < items.size(); ++i) {
            if (const auto id = items.at(i).buttonId()) idsHere.insert(*id);
            keysHere.insert(purposeKey(here.at(s, i), items.at(i)));
        }
    }

    QList<BucketButton> entries;
    QMap<QString, int> indexOf;
    for (const auto& board : boards) {
        const auto& sets = board.layout.itemSets();
        const auto there = models::LayoutPurposes::of(sets, roomColumnTitle, false);
        for (int s = 0; s < sets.size(); ++s) {
            const auto& items = sets.at(s).items();
            for (int i = 0; i < items.size(); ++i) {
                const LayoutItem& item = items.at(i);
                if (item.tag().contains(QStringLiteral("hidden"), Qt::CaseInsensitive) ||
                    item.value().trimmed().isEmpty())
                    continue;
                const auto id = item.buttonId();
                const auto purpose = there.at(s, i);
                const QString key = purposeKey(purpose, item);
                // An id already here rules the button out even if its label differs; a matching
                // purpose and label do so only on request.
                if (id && idsHere.contains(*id)) continue;
                if (skipSameLabel && keysHere.contains(key)) continue;
                // The prefixes keep ids and label keys apart, so a button with an id and one
                // without stay separate entries even with equal labels.
                const QString entryKey = id ? QStringLiteral("bid:") + *id : QStringLiteral("key:") + key;
                const auto found = indexOf.constFind(entryKey);
                if (found == indexOf.cend()) {
                    // The size before the append is the index the new entry will get. The first
                    // board found supplies the item and purpose; later ones add only their channel
                    // name, so one id on the boards of Den and Loft gives one entry with both
                    // names.
                    indexOf.insert(entryKey, entries.size());
                    entries.append({board, s, item, purpose, {board.channel.name()}});
                } else if (!entries[*found].channels.contains(board.channel.name())) {
                    entries[*found].channels.append(board.channel.name());
                }
            }
        }
    }
    return entries;
}

}  // namespace corvane::services
