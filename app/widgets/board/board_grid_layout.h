#pragma once

// The board's layout: places one scroll pane per region of the board grid
// (see board_grid_geometry.h) and the buttons inside them. The geometry is
// computed again only when the board or the size changes, and not at all while
// the layout holds its size (a hidden page keeps its last layout).

#include "widgets/board/board_grid_geometry.h"
#include "widgets/board/board_scroll_pane.h"
#include "widgets/board/set_metrics_source.h"

#include <QHash>
#include <QLayout>
#include <QList>
#include <QPointer>

#include <utility>

namespace corvane::widgets {

class BoardGridLayout final : public QLayout {
    Q_OBJECT

public:
    // The source must outlive the layout.
    explicit BoardGridLayout(SetMetricsSource& source, QWidget* parent = nullptr);
    ~BoardGridLayout() override;

    void setBoard(BoardGridInput input);
    const BoardGridInput& board() const { return _input; }
    // The widget showing that button; the layout reparents it into a pane.
    // Buttons the grid does not place (other steps, past the caps) are hidden.
    void setButton(int set, int item, QWidget* button);
    QWidget* button(int set, int item) const;

    // While held, the grid keeps the size it last had through resizes (a new
    // board is laid out at that size); releasing lays out at the present size.
    void setHold(bool hold);
    bool hold() const { return _hold; }

    const BoardGridGeometry& boardGeometry() const { return _geometry; }
    // The pane of each region, in region order.
    QList<BoardScrollPane*> panes() const;
    // How many times the grid was computed (not reused), for tests.
    int computations() const { return _computations; }

    // Other items (a card shown instead of buttons) fill the whole area.
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;

private:
    void _compute(QSizeF size);
    void _apply(const QRect& rect);

    SetMetricsSource& _source;
    BoardGridInput _input;
    BoardGridGeometry _geometry;
    QSizeF _computedFor;
    bool _dirty = true;
    bool _hold = false;
    bool _computed = false;
    int _computations = 0;
    int _loggedDropped = 0;
    QHash<std::pair<int, int>, QPointer<QWidget>> _buttons;
    QList<QPointer<BoardScrollPane>> _panes;
    QList<QLayoutItem*> _extras;
};

}  // namespace corvane::widgets
