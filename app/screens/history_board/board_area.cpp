/*
 * Places one column widget per channel on a plain block inside a horizontal scroll area. A new
 * channel list goes through setChannels, which reuses, creates and deletes columns, and then
 * through _place, which asks boardGrid for rows and widths and sets each geometry by hand. A
 * resize runs only _place, so cards are untouched by it. The block owns the columns, and _columns
 * holds them in display order.
 */
#include "screens/history_board/board_area.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace corvane::screens {

BoardArea::BoardArea(BoardMetrics metrics, BoardColumnActions actions, QWidget* parent)
    : QScrollArea(parent), _metrics(metrics), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("board-area"));
    // A Tab stop of its own (arrow keys scroll it): a screen reader names it.
    setAccessibleName(QStringLiteral("Channels"));
    setFrameShape(QFrame::NoFrame);
    // _place sizes the block itself; a resizable widget would be stretched by the scroll area
    // instead.
    setWidgetResizable(false);
    // The block is at most as tall as the viewport, so there is nothing to scroll to vertically.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    _block = new QWidget;
    setWidget(_block);
    _block->setAutoFillBackground(false);
}

BoardColumn* BoardArea::column(const QString& channelId) const {
    for (BoardColumn* c : _columns)
        if (c->channel().channelId() == channelId) return c;
    return nullptr;
}

// Each reused column is taken out of _columns, so what remains there after the loop belongs to
// channels no longer listed and is deleted. It also means a repeated channel id can't claim the
// same widget twice.
void BoardArea::setChannels(const QList<models::ChannelItem>& channels) {
    QList<BoardColumn*> kept;
    for (int i = 0; i < channels.size(); ++i) {
        BoardColumn* existing = column(channels.at(i).channelId());
        if (existing) {
            _columns.removeOne(existing);
            existing->setChannel(channels.at(i), i);
        } else {
            existing = new BoardColumn(channels.at(i), i, _metrics, _actions, _block);
            existing->show();
        }
        kept << existing;
    }
    qDeleteAll(_columns);
    _columns = kept;
    // New columns have no geometry yet, and a changed list causes no resize event by itself.
    _place();
}

void BoardArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    _place();
}

void BoardArea::_place() {
    const QSize area = viewport()->size();
    _grid = boardGrid(int(_columns.size()), area.width(), _metrics.minColumnWidth);
    setHorizontalScrollBarPolicy(_grid.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int blockWidth = int(std::ceil(_grid.scrolls ? _grid.blockWidth : area.width()));
    const int barHeight = _grid.scrolls ? horizontalScrollBar()->sizeHint().height() : 0;
    // While the bar is needed but not yet visible, the viewport still includes its strip, so that
    // height is taken off here; once it shows, the viewport has already shrunk.
    const int blockHeight =
        std::max(0, area.height() - (_grid.scrolls && !horizontalScrollBar()->isVisible() ? barHeight : 0));
    _block->resize(blockWidth, blockHeight);
    // With no columns perRow is 0 too, and the divisions below need both above zero.
    if (_grid.rows <= 0) return;
    const double rowHeight = (blockHeight - (_grid.rows - 1) * kBoardGap) / _grid.rows;
    for (int i = 0; i < _columns.size(); ++i) {
        const int row = i / _grid.perRow;
        const int at = i % _grid.perRow;
        const double x = at * (_grid.columnWidth + kBoardGap);
        const double y = row * (rowHeight + kBoardGap);
        // Positions round and sizes floor: three columns across 500 px are 161.33 wide, so they
        // start at 0, 169 and 339, each 161 wide, and the last ends exactly at 500.
        _columns.at(i)->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::floor(_grid.columnWidth)),
                                    int(std::floor(rowHeight)));
    }
}

}  // namespace corvane::screens
