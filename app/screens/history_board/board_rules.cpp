/*
 * Holds the board's decisions as plain functions that keep no state and touch no widgets. The
 * screen filters channels and pages here, the cards take their text and time from here, and the
 * area gets its grid from the column count and width.
 */
#include "screens/history_board/board_rules.h"

#include "models/board/quick_reply_layout.h"
#include "models/signals/incoming_rules.h"
#include "models/signals/signal_rules.h"

#include <algorithm>
#include <cmath>

namespace corvane::screens {

QList<BoardPage> visibleBoardSignals(const QList<BoardPage>& pages, bool hideAcked,
                                     const std::function<bool(const QString&)>& isAcked) {
    if (!hideAcked) return pages;
    QList<BoardPage> shown;
    for (const BoardPage& page : pages)
        if (!isAcked || !isAcked(page.signalId())) shown << page;
    return shown;
}

BoardCardContent boardCardContent(const BoardPage& page) {
    BoardCardContent content;
    const QStringList segments = models::segmentValues(page.composedMessage());
    if (!segments.isEmpty()) {
        // Composed segments win over the plain message: "Door", "Hall", "2" become the headline
        // "Door" and the detail "Hall 2".
        content.headline = segments.first();
        content.detail = segments.mid(1).join(QLatin1Char(' '));
        return content;
    }
    // Trimming only tests for blank text; a message with content is shown with its spaces as sent.
    content.plain = page.message().trimmed().isEmpty() ? QStringLiteral("(signal)") : page.message();
    return content;
}

QString boardCardText(const BoardCardContent& content) {
    if (content.headline.isEmpty()) return content.plain;
    return content.detail.isEmpty() ? content.headline : content.headline + QLatin1Char(' ') + content.detail;
}

BoardMetrics boardMetrics(bool pane) {
    if (pane) return BoardMetrics{400, 16, 3};
    return BoardMetrics{150, 28, 1};
}

BoardGrid boardGrid(int columns, double width, int minColumnWidth) {
    BoardGrid grid;
    if (columns <= 0) return grid;
    const double m = minColumnWidth;
    // Each column needs its width plus a gap, and the last one no gap, hence the gap added to the
    // width. At width 500 and minimum 150, 508 / 158 gives 3. Even a very narrow area fits 1.
    const int fit = std::max(1, int(std::floor((width + kBoardGap) / (m + kBoardGap))));
    grid.rows = (columns + fit - 1) / fit;
    if (grid.rows > 3) {
        grid.rows = 3;
        // Seven columns at width 320 fit 2 per row and would need 4 rows. Capped at 3 rows, each
        // holds up to 3 at the minimum width, and the block is 3 * 150 + 2 * 8 = 466 wide.
        grid.perRow = (columns + 2) / 3;
        grid.columnWidth = m;
        grid.scrolls = true;
        grid.blockWidth = grid.perRow * m + (grid.perRow - 1) * kBoardGap;
        return grid;
    }
    // Spreads the columns evenly over the rows: 9 columns with room for 4 take 3 rows of 3, not 4,
    // 4 and 1, and each grows to fill the width.
    grid.perRow = (columns + grid.rows - 1) / grid.rows;
    grid.columnWidth = (width - (grid.perRow - 1) * kBoardGap) / grid.perRow;
    grid.blockWidth = width;
    return grid;
}

QList<models::ChannelItem> boardColumns(const QList<models::ChannelItem>& channels, const BoardChannelFilter& filter) {
    QList<models::ChannelItem> shown;
    for (const models::ChannelItem& channel : channels) {
        const QString& id = channel.channelId();
        if (id.isEmpty() || channel.type() == models::ChannelItem::kEmergencyType) continue;
        if (filter.emergencyChannelId && id == *filter.emergencyChannelId) continue;
        // An empty selection therefore shows no channels, whereas a missing isVisible callback
        // hides none.
        if (!filter.selected.contains(id)) continue;
        if (filter.isVisible && !filter.isVisible(id)) continue;
        shown << channel;
    }
    return shown;
}

QStringList boardReplyLabels(const std::optional<QStringList>& given, bool offerReplies,
                             const models::QuickReplySet& replies, models::ThemePack pack) {
    // A given list wins even when it is empty, which then means no replies.
    if (given) return *given;
    if (!offerReplies || replies.offersNone()) return {};
    if (!replies.replies().isEmpty()) return replies.replies();
    return models::defaultQuickRepliesFor(pack);
}

QString quickReplyFailureText(bool sent, bool acknowledged, const QString& text) {
    if (sent && acknowledged) return {};
    // The main screen's own reply notes say the same.
    const std::optional<models::QuickReplyNotice> notice =
        models::quickReplyNotice(text, sent, acknowledged, false, false);
    return notice ? notice->text : QString();
}

QString boardTime(const BoardPage& page) {
    if (!page.created()) return {};
    const QTime t = page.created()->toLocalTime().time();
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace corvane::screens
