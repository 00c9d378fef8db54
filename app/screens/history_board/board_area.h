#pragma once

// The board's columns laid out for the available width: up to three rows that
// share the height; more columns than three rows hold scroll sideways.

#include "screens/history_board/board_column.h"

#include <QScrollArea>

namespace corvane::screens {

class BoardArea final : public QScrollArea {
    Q_OBJECT

public:
    BoardArea(BoardMetrics metrics, BoardColumnActions actions, QWidget* parent = nullptr);

    // Keeps the columns of channels still listed (and their cards), in the list's order.
    void setChannels(const QList<models::ChannelItem>& channels);
    QList<BoardColumn*> columns() const { return _columns; }
    BoardColumn* column(const QString& channelId) const;
    BoardGrid grid() const { return _grid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    BoardMetrics _metrics;
    BoardColumnActions _actions;
    QWidget* _block;
    QList<BoardColumn*> _columns;
    BoardGrid _grid;
};

}  // namespace corvane::screens
