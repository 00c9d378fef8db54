/*
 * Places the board's buttons by running the grid computation and handing each region's widgets to
 * a scroll pane. Changes to the board or the buttons are only recorded and the layout invalidated;
 * the work is done when Qt next calls setGeometry. That call computes again only for a new board
 * or size, but places the widgets each time. Panes are kept and reused by region index, and those
 * left over are hidden.
 */
#include "widgets/board/board_grid_layout.h"

#include "widgets/widgets_log.h"

#include <QLoggingCategory>
#include <QSet>
#include <QWidget>

#include <utility>

namespace corvane::widgets {

BoardGridLayout::BoardGridLayout(SetMetricsSource& source, QWidget* parent) : QLayout(parent), _source(source) {
    setContentsMargins(0, 0, 0, 0);
}

// A layout owns the items added to it, so they are deleted here. Buttons and panes are not layout
// items and are left to their parent widgets.
BoardGridLayout::~BoardGridLayout() { qDeleteAll(_extras); }

void BoardGridLayout::setBoard(BoardGridInput input) {
    _input = std::move(input);
    _dirty = true;
    invalidate();
}

// A widget replaced or removed here is only forgotten, neither hidden nor deleted, so the caller
// has to deal with the old one first. The new one stays hidden until _apply gives it to a pane.
void BoardGridLayout::setButton(int set, int item, QWidget* button) {
    const std::pair key{set, item};
    if (!button) {
        _buttons.remove(key);
    } else {
        if (!button->parentWidget() && parentWidget()) button->setParent(parentWidget());
        button->hide();
        _buttons.insert(key, button);
    }
    // Placing again is enough; the grid itself does not change.
    invalidate();
}

QWidget* BoardGridLayout::button(int set, int item) const { return _buttons.value({set, item}); }

void BoardGridLayout::setHold(bool hold) {
    if (hold == _hold) return;
    _hold = hold;
    // Only the release needs a new pass: the next setGeometry then compares the present size with
    // the one last computed.
    if (!_hold) invalidate();
}

QList<BoardScrollPane*> BoardGridLayout::panes() const {
    QList<BoardScrollPane*> out;
    for (qsizetype i = 0; i < _geometry.regions.size() && i < _panes.size(); ++i) out.append(_panes[i]);
    return out;
}

void BoardGridLayout::addItem(QLayoutItem* item) { _extras.append(item); }

int BoardGridLayout::count() const { return static_cast<int>(_extras.size()); }

QLayoutItem* BoardGridLayout::itemAt(int index) const {
    return index >= 0 && index < _extras.size() ? _extras[index] : nullptr;
}

QLayoutItem* BoardGridLayout::takeAt(int index) {
    return index >= 0 && index < _extras.size() ? _extras.takeAt(index) : nullptr;
}

// The board takes the space it is given and scrolls what does not fit.
QSize BoardGridLayout::sizeHint() const { return {400, 300}; }
QSize BoardGridLayout::minimumSize() const { return {0, 0}; }
Qt::Orientations BoardGridLayout::expandingDirections() const { return Qt::Horizontal | Qt::Vertical; }

void BoardGridLayout::setGeometry(const QRect& rect) {
    // Has to come first, because contentsRect below is worked out from the rectangle stored by
    // this call.
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    // Held: the content keeps the size it last had, even when the board changes.
    const QSizeF size = _hold && _computed ? _computedFor : QSizeF(area.size());
    if (_dirty || !_computed || size != _computedFor) _compute(size);
    // Uses the computed size rather than the area's. A grid held at 800 wide keeps that width from
    // the same corner when the area shrinks to 500.
    _apply(QRect(area.topLeft(), size.toSize()));
}

void BoardGridLayout::_compute(QSizeF size) {
    _geometry = layoutBoardGrid(_input, size, _source);
    _computedFor = size;
    _dirty = false;
    _computed = true;
    ++_computations;
    // Logs when the count differs from the last one logged, so computing again on each resize does
    // not repeat the warning: 40, 40, 55 logs twice.
    if (_geometry.droppedButtons > 0 &&
        _geometry.droppedButtons != std::exchange(_loggedDropped, _geometry.droppedButtons))
        qCWarning(lcBoard) << "Board too large:" << _geometry.droppedButtons << "buttons not laid out";
}

void BoardGridLayout::_apply(const QRect& rect) {
    QWidget* host = parentWidget();
    if (!host) return;
    const auto& regions = _geometry.regions;
    while (_panes.size() < regions.size()) {
        auto* pane = new BoardScrollPane(host);
        pane->setObjectName(QStringLiteral("board-pane-%1").arg(_panes.size()));
        _panes.append(pane);
    }
    QSet<std::pair<int, int>> placed;
    for (qsizetype r = 0; r < regions.size(); ++r) {
        const auto& region = regions[r];
        auto* pane = _panes[r].data();
        if (!pane) continue;
        QList<BoardScrollPane::Placed> content;
        content.reserve(region.buttons.size());
        for (const auto& b : region.buttons) {
            QWidget* widget = _buttons.value({b.set, b.item});
            if (!widget) continue;
            content.append({widget, b.rect});
            placed.insert({b.set, b.item});
        }
        pane->setGeometry(snappedRect(region.viewport).translated(rect.topLeft()));
        pane->setContent(std::move(content), region.contentHeight);
        pane->show();
    }
    for (qsizetype r = regions.size(); r < _panes.size(); ++r)
        if (_panes[r]) _panes[r]->hide();
    // Buttons that got no cell in this pass, such as those of another dynamic step, would
    // otherwise stay visible from an earlier one.
    for (auto it = _buttons.cbegin(); it != _buttons.cend(); ++it)
        if (it.value() && !placed.contains(it.key())) it.value()->hide();
    for (auto* extra : _extras) extra->setGeometry(rect);
}

}  // namespace corvane::widgets
