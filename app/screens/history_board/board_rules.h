#pragma once

// The history board's rules: which pages a column shows, what a card says, how
// the columns fit the width, and the reply labels and failure texts of a quick reply.

#include "models/board/quick_reply_set.h"
#include "models/layout/packs.h"
#include "models/signals/channel_item.h"
#include "models/signals/signal_notification.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::screens {

using BoardPage = models::NotifySignalBroadcasted;

QList<BoardPage> visibleBoardSignals(const QList<BoardPage>& pages, bool hideAcked,
                                     const std::function<bool(const QString&)>& isAcked);

struct BoardCardContent {
    QString plain;
    QString headline;
    QString detail;
    bool operator==(const BoardCardContent&) const = default;
};
BoardCardContent boardCardContent(const BoardPage& page);
// The sheet's one-line text: headline and detail, else the plain text.
QString boardCardText(const BoardCardContent& content);

struct BoardMetrics {
    int minColumnWidth = 150;
    int textSize = 28;
    int maxLines = 1;
};
BoardMetrics boardMetrics(bool pane);

inline constexpr double kBoardGap = 8;

struct BoardGrid {
    int rows = 0;
    int perRow = 0;
    double columnWidth = 0;
    // Wider than the available width: the block scrolls sideways.
    bool scrolls = false;
    double blockWidth = 0;
};
BoardGrid boardGrid(int columns, double width, int minColumnWidth);

// The channels a board shows, in the list's order.
struct BoardChannelFilter {
    std::optional<QString> emergencyChannelId;
    QSet<QString> selected;
    std::function<bool(const QString&)> isVisible;
};
QList<models::ChannelItem> boardColumns(const QList<models::ChannelItem>& channels, const BoardChannelFilter& filter);

// The response sheet's reply labels, first rule that applies.
QStringList boardReplyLabels(const std::optional<QStringList>& given, bool offerReplies,
                             const models::QuickReplySet& replies, models::ThemePack pack);

// The failure bar's text for a quick reply's outcome; empty when both halves succeeded.
QString quickReplyFailureText(bool sent, bool acknowledged, const QString& text);

// "HH:MM" of the page's created time in local time; empty without one.
QString boardTime(const BoardPage& page);

}  // namespace corvane::screens
