/*
 * Carries out the steps of saving a button board that need no setup screen; the editor's own pass
 * shares most of them. writeBoardCopy chains them: it follows earlier forks to the board to write,
 * checks which channels carry it, forks it or writes it in place, and then copies changed shared
 * buttons onto the other boards. The page service is held weakly and checked again after a wait
 * before it is used. Forks are noted in a map shared with the editor, so a later copy goes on with
 * a fork instead of making a second one.
 */
#include "screens/setup/buttons/board_copy_pass.h"

#include "models/layout/tag_grammar.h"
#include "screens/setup/buttons/board_editor.h"
#include "screens/setup/shell/setup_log.h"
#include "services/app/ids.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"

#include <QLoggingCategory>
#include <QSet>

namespace corvane::screens::setup {

BoardCarriers carriersOf(const QList<models::ChannelItem>& channels, const QString& layoutId, const QString& selected) {
    BoardCarriers found;
    for (const auto& channel : channels) {
        if (channel.layoutId() != layoutId) continue;
        if (channel.channelId() == selected)
            found.carried = true;
        else
            found.shared = true;
    }
    // With no channel selected, even a single carrier lands in the else branch above. Clearing the
    // flag has such a board written in place, as there is no channel to give a fork to.
    found.shared = found.shared && !selected.isEmpty();
    return found;
}

QStringList duplicateEntries(const QList<EditSet>& sets) {
    // Each column is compared with its own loaded state. If "Tea" was loaded twice and "Water"
    // once in "Room", and both now stand there twice, the one entry is "Water" in "Room".
    QStringList entries;
    for (const EditSet& set : sets)
        for (const QString& label : newDuplicateLabels(set.items, set.source.items()))
            entries << QLatin1Char('"') + label + QStringLiteral("\" in \"") + set.name + QLatin1Char('"');
    return entries;
}

QList<models::LayoutItem> changedSharedButtons(const QList<EditSet>& sets, const QMap<QString, QStringList>& sharedIds,
                                               const QHash<QString, models::LayoutItem>& base) {
    // Only those changed here: the others may hold a newer change made elsewhere.
    QSet<QString> ids;
    QList<models::LayoutItem> changed;
    for (const EditSet& set : sets)
        for (const auto& item : set.items) {
            const auto id = item.buttonId();
            // Whatever passes has an id, which copySharedButtons relies on when it dereferences
            // buttonId(). Of several changed items with the same id the first in column order is
            // taken; an unchanged one before it does not use up the id.
            if (!id || !sharedIds.contains(*id) || ids.contains(*id)) continue;
            const auto was = base.constFind(*id);
            // A button with no entry in `base` has nothing to be compared with and counts as
            // unchanged.
            if (was == base.cend() ||
                (was->value() == item.value() && was->sound() == item.sound() && was->tag() == item.tag()))
                continue;
            ids.insert(*id);
            changed << item;
        }
    return changed;
}

QList<models::LayoutItemSet> sharedEditSets(const QList<models::LayoutItem>& changed) {
    return {models::LayoutItemSet(QString(), 1, QStringLiteral("white"), QStringLiteral("black"), QString(), changed)};
}

QHash<QString, QString> renewUnsharedIds(QList<models::LayoutItem>& items,
                                         const QMap<QString, QStringList>& sharedIds) {
    QHash<QString, QString> renewed;
    for (auto& item : items) {
        const std::optional<QString> id = item.buttonId();
        // A shared id is what ties the button to its copies on other boards, so it must survive
        // the fork.
        if (id && sharedIds.contains(*id)) continue;
        const QString fresh = models::newButtonId();
        // An id mapped to itself would keep BoardEditor::currentId circling until its bound.
        if (id && *id == fresh) continue;
        item = item.withButtonId(fresh);
        // An item that had no id gets one too, but there is no old id to look it up by.
        if (id) renewed.insert(*id, fresh);
    }
    return renewed;
}

namespace {

// The session's service goes with a sign-out or a quit; what is left unwritten then is logged.
bool serviceStays(const QPointer<services::SignalRPageService>& page, const char* step) {
    if (page) return true;
    qCInfo(lcSetupBoard).noquote()
        << QStringLiteral("the session went before %1: not written.").arg(QLatin1String(step));
    return false;
}

}  // namespace

// The arguments are taken by value so that they live in the coroutine across its waits; `forks`
// still points to the map the editor holds.
QCoro::Task<bool> forkBoard(QPointer<services::SignalRPageService> page, services::ActionPass action, BoardFork fork,
                            BoardForks forks) {
    if (!serviceStays(page, "the fork")) co_return false;
    const bool created = co_await page->layouts().createLayout(action, fork.id, fork.name, fork.sets);
    if (!created) co_return false;
    // Noted before the remaining steps: if one of them fails, the next copy finds this fork and
    // writes to it.
    forks->insert(fork.from, fork.id);
    if (!serviceStays(page, "the fork's buttons")) co_return false;
    // A failed write does not stop the assignment; it only makes the result false.
    const bool replaced = co_await page->layouts().replaceLayoutItemSets(action, fork.id, fork.sets);
    if (!serviceStays(page, "the fork's channel")) co_return false;
    const bool assigned = co_await page->layouts().assignLayoutToChannel(action, fork.channel, fork.id);
    if (!serviceStays(page, "the fork shown here")) co_return false;
    // Set even when the assignment failed. writeBoardCopy recognises an unassigned fork by this
    // override and tries the assignment again.
    page->layouts().setLayoutOverride(fork.channel, fork.id);
    if (assigned) page->layouts().invalidateChannelCache();
    co_return replaced&& assigned;
}

QCoro::Task<void> copySharedButtons(QPointer<services::SignalRPageService> page, services::ActionPass action,
                                    QList<models::LayoutItem> changed,
                                    std::optional<QList<services::ChannelBoard>> others) {
    // Without `others` the boards holding these buttons are not known, so nothing is copied.
    if (changed.isEmpty() || !others) co_return;
    if (!serviceStays(page, "the shared buttons' copy")) co_return;
    QSet<QString> ids;
    for (const auto& item : std::as_const(changed)) ids.insert(*item.buttonId());
    const QStringList holding = services::layoutsHolding(*others, ids);
    QCoro::Task<services::SharedSyncResult> syncing =
        services::syncSharedButtons(services::boardOpsOf(*page, std::move(action)), sharedEditSets(changed), holding);
    const services::SharedSyncResult synced = co_await std::move(syncing);
    // Only logged: the caller's own board is already written, and its result stays `written`.
    if (!synced.ok || !synced.conflicts.isEmpty())
        qCDebug(lcSetupBoard) << "after setup went: shared buttons not copied onto every board.";
}

QCoro::Task<SaveLoop::PassResult> writeBoardCopy(QPointer<services::SignalRPageService> page,
                                                 services::ActionPass action, BoardCopy copy) {
    // Resolved through the forks below: with A forked to B and B to C, a copy of A is written to
    // C. The hop bound, the size of the map, ends the walk even if entries formed a circle.
    QString id = copy.board.layoutId();
    if (id.isEmpty()) co_return SaveLoop::PassResult::nothingToWrite;
    if (!serviceStays(page, "the board's copy")) co_return SaveLoop::PassResult::failed;
    // A fork the pass under way made: its board is the one written (its ids were renewed on the screen).
    for (int hops = 0; hops <= copy.forks->size() && copy.forks->contains(id); ++hops) id = copy.forks->value(id);
    const QList<models::ChannelItem> channels = co_await page->layouts().channelItems();
    // Unread, nobody can tell whether another channel carries this board.
    if (channels.isEmpty()) co_return SaveLoop::PassResult::failed;
    if (!serviceStays(page, "the board's copy")) co_return SaveLoop::PassResult::failed;
    const BoardCarriers carriers = carriersOf(channels, id, copy.selected);
    // The channel list does not show a fork whose assignment failed, but this device's override
    // does. Without this test such a fork would be taken for a board the channel has lost.
    const bool ownFork = !copy.selected.isEmpty() && page->layouts().layoutOverride(copy.selected) == id;
    if (!copy.selected.isEmpty() && !carriers.carried && !ownFork) {
        qCDebug(lcSetupBoard) << "after setup went: the channel no longer carries the board, not writing.";
        co_return SaveLoop::PassResult::cutShort;
    }
    if (carriers.shared) {
        // Without every other board read, the ids to keep are not known.
        if (!copy.sharedIds) co_return SaveLoop::PassResult::cutShort;
        for (auto& set : copy.sets) {
            QList<models::LayoutItem> items = set.items();
            // The map of old to new ids is dropped, since no open dialog has to find its button
            // again here.
            renewUnsharedIds(items, *copy.sharedIds);
            set = set.withItems(items);
        }
        // The fork starts from the resolved id, so a further fork extends the chain in the map. A
        // channel named "Desk" gets a board named "Desk Main".
        const BoardFork fork{id, services::newGuid(), copy.selectedName + QStringLiteral(" Main"), copy.selected,
                             copy.sets};
        const bool forked = co_await forkBoard(page, action, fork, copy.forks);
        if (forked) co_await copySharedButtons(page, action, copy.changedShared, copy.others);
        co_return forked ? SaveLoop::PassResult::written : SaveLoop::PassResult::failed;
    }
    bool ok = co_await page->layouts().replaceLayoutItemSets(action, id, copy.sets);
    // A fork whose assignment failed: tried again until it lands.
    if (!copy.selected.isEmpty() && !carriers.carried) {
        // Only an own fork gets this far uncarried; any other board the channel does not carry
        // ended the pass above.
        if (!serviceStays(page, "the fork's channel")) co_return SaveLoop::PassResult::failed;
        const bool assigned = co_await page->layouts().assignLayoutToChannel(action, copy.selected, id);
        if (!serviceStays(page, "the fork's channel")) co_return SaveLoop::PassResult::failed;
        if (assigned) page->layouts().invalidateChannelCache();
        // Both the write and the assignment must succeed, or the pass fails and the shared buttons
        // are not copied.
        ok = ok && assigned;
    }
    if (!ok) co_return SaveLoop::PassResult::failed;
    co_await copySharedButtons(page, std::move(action), copy.changedShared, copy.others);
    co_return SaveLoop::PassResult::written;
}

}  // namespace corvane::screens::setup
