/*
 * Wraps items into rows with one routine that both measures and places. heightForWidth runs _place
 * without moving anything and setGeometry runs it for real, so both break rows alike. The layout
 * owns its items and deletes them with itself.
 */
#include "ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace corvane::ui {

FlowLayout::FlowLayout(QWidget* parent, int hGap, int vGap) : QLayout(parent), _hGap(hGap), _vGap(vGap) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    _place(rect, true);
}

int FlowLayout::_place(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    bool any = false;
    for (QLayoutItem* item : _items) {
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize hint = item->sizeHint();
        // QRect's right() is x + width - 1, hence the + 1. In a 100 wide area with gap 8, two
        // items of 46 end at 54 + 46 = 100 and share a row; two of 47 do not.
        if (any && x + hint.width() > area.right() + 1 && x > area.x()) {
            x = area.x();
            y += rowHeight + _vGap;
            rowHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + _hGap;
        rowHeight = std::max(rowHeight, hint.height());
        any = true;
    }
    const QMargins m = contentsMargins();
    // y already includes the top margin, so only the bottom one is added.
    return any ? y + rowHeight - rect.y() + m.bottom() : m.top() + m.bottom();
}

}  // namespace corvane::ui
