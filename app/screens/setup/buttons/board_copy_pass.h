#pragma once

// A board's pass made from a copy of what setup holds, for the edits setup's going
// left pending: it writes the board (onto the fork a pass under way made of it, or a
// fork of its own when another channel carries it too and what is shared is known),
// then copies the shared buttons changed here onto the other boards that hold them,
// touching nothing of the screen. A board the channel no longer carries is not written.

#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"
#include "models/signals/channel_item.h"
#include "screens/setup/shell/edit_set.h"
#include "screens/setup/shell/save_loop.h"
#include "services/boards/shared_buttons.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::services {
class SignalRPageService;
}

namespace corvane::screens::setup {

// Whether another channel carries the board, and whether the selected one does.
struct BoardCarriers {
    bool shared = false;
    bool carried = false;
};
BoardCarriers carriersOf(const QList<models::ChannelItem>& channels, const QString& layoutId, const QString& selected);

// The entries a pass refuses ("\"label\" in \"column\""): duplicates the loaded columns did not have.
QStringList duplicateEntries(const QList<EditSet>& sets);

// The shared buttons changed here since they were loaded or synced (`base`), once each.
QList<models::LayoutItem> changedSharedButtons(const QList<EditSet>& sets, const QMap<QString, QStringList>& sharedIds,
                                               const QHash<QString, models::LayoutItem>& base);
// Them as the one column the copy onto the other boards takes.
QList<models::LayoutItemSet> sharedEditSets(const QList<models::LayoutItem>& changed);

// Each board forked here, by the board it was forked from: shared by the editor and its copies.
using BoardForks = std::shared_ptr<QHash<QString, QString>>;

// The items' ids not shared with other boards, renewed in place: old id to new.
QHash<QString, QString> renewUnsharedIds(QList<models::LayoutItem>& items, const QMap<QString, QStringList>& sharedIds);

struct BoardFork {
    QString from;
    QString id;
    QString name;
    QString channel;
    QList<models::LayoutItemSet> sets;
};
// Makes the fork, writes it, gives it to the channel and shows it on this device; noted
// in `forks` once made. Whether every step was taken. These steps outlive setup's screen
// but not the session: each stops, logged, once the session's service went (`page` null).
QCoro::Task<bool> forkBoard(QPointer<services::SignalRPageService> page, services::ActionPass action, BoardFork fork,
                            BoardForks forks);

struct BoardCopy {
    models::Layout board;
    // Every button with its id.
    QList<models::LayoutItemSet> sets;
    QString selected;
    QString selectedName;
    // What is shared with the other boards, when every one was read.
    std::optional<QMap<QString, QStringList>> sharedIds;
    BoardForks forks;
    // The shared buttons changed here, and the other boards when every one was read.
    QList<models::LayoutItem> changedShared;
    std::optional<QList<services::ChannelBoard>> others;
};

// Copies the changed shared buttons onto the other boards holding them, when those were all read.
QCoro::Task<void> copySharedButtons(QPointer<services::SignalRPageService> page, services::ActionPass action,
                                    QList<models::LayoutItem> changed,
                                    std::optional<QList<services::ChannelBoard>> others);
QCoro::Task<SaveLoop::PassResult> writeBoardCopy(QPointer<services::SignalRPageService> page,
                                                 services::ActionPass action, BoardCopy copy);

}  // namespace corvane::screens::setup
