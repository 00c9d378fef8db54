#pragma once

// Buttons that live on the boards of several channels, recognised by their
// stable button id ("bid"): where each lives, keeping copies in step, and the
// buttons other boards have that this one lacks.

#include "models/board/button_purpose.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"
#include "models/signals/channel_item.h"
#include "services/boards/board_ops.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::services {

// A channel and the board it carries.
struct ChannelBoard {
    models::ChannelItem channel;
    models::Layout layout;
};

// One button found on other boards.
struct BucketButton {
    // The first channel board where it was found.
    ChannelBoard source;
    int setIndex = 0;
    models::LayoutItem item;
    models::ButtonPurpose purpose = models::ButtonPurpose::what;
    // Every channel whose board holds it, in the order found, once each.
    QStringList channels;
};

struct SharedSyncResult {
    QStringList conflicts;
    bool ok = true;
};

struct SyncedSets {
    QStringList conflicts;
    // Only when some set changed.
    std::optional<QList<models::LayoutItemSet>> sets;
};

// The other boards as read: `complete` is false when the channel list or a
// board could not be read, so what is shared is not fully known.
struct OtherBoards {
    QList<ChannelBoard> boards;
    bool complete = true;
};

// The boards of the master and user channels other than the excluded one,
// each once, with the first channel carrying it; boards that do not load are
// skipped. Errors of the channel list reach the caller.
QCoro::Task<QList<ChannelBoard>> otherChannelLayouts(BoardOps ops, QString excludedLayoutId);
// The same, saying whether every board was read (an empty channel list counts as unread).
QCoro::Task<OtherBoards> otherChannelBoards(BoardOps ops, QString excludedLayoutId);

// Button id -> names of the channels whose boards hold it.
QMap<QString, QStringList> sharedIdsIn(const QList<ChannelBoard>& boards);
// Ids of the boards holding any of the buttons, in board order.
QStringList layoutsHolding(const QList<ChannelBoard>& boards, const QSet<QString>& buttonIds);

// The board's sets with each shared button replaced by its edited copy,
// unless another button of the same set already carries the edited label.
SyncedSets syncedSets(const QList<models::LayoutItemSet>& sets, const QMap<QString, models::LayoutItem>& edited);
// Copies the edited shared buttons into every listed board that holds them.
QCoro::Task<SharedSyncResult> syncSharedButtons(BoardOps ops, QList<models::LayoutItemSet> editedSets,
                                                QStringList layoutIds);

// The visible buttons of other boards that this board lacks, by id or else by
// purpose and label, in the order first found.
QList<BucketButton> bucketFor(const QList<ChannelBoard>& boards, const QList<models::LayoutItemSet>& setsHere,
                              const std::optional<QString>& roomColumnTitle, bool skipSameLabel = true);

}  // namespace corvane::services
