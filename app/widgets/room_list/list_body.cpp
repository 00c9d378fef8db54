/*
 * Stacks widgets in a column and shows each once it is near the visible part. setItems() swaps the
 * list and calls relayout(), which places the pieces, fixes the column's height and then runs
 * _showNear(); moves of the column and resizes of the viewport call _showNear() alone. The located
 * row's halo is painted by the column itself, and as children paint over their parent it appears
 * behind the row.
 */
#include "widgets/room_list/list_body.h"

#include "widgets/room_list/group_header.h"
#include "widgets/room_list/person_row.h"

#include <QEvent>
#include <QPainter>
#include <QSet>

namespace corvane::widgets::room_list {

namespace {

// The halo: spread 3, blur 17, corners of the row's radius.
constexpr double kHaloSpread = 3;
constexpr double kHaloBlur = 17;
constexpr double kRowRadius = 8;
constexpr int kSide = 8;
constexpr int kBottom = 12;

}  // namespace

ListBody::ListBody(const ListColors& colors, std::function<double()> pulse, QWidget* parent)
    : QWidget(parent), _colors(colors), _pulse(std::move(pulse)) {
    setObjectName(QStringLiteral("room-list-body"));
}

void ListBody::setItems(QList<Item> items) {
    // Pieces of the last build that are not in this one step aside.
    QSet<QWidget*> kept;
    for (const Item& item : std::as_const(items)) kept.insert(item.widget.data());
    for (const Item& item : std::as_const(_items))
        if (item.widget && !kept.contains(item.widget.data())) item.widget->hide();
    _items = std::move(items);
    _laidWidth = -1;
    relayout();
}

int ListBody::_heightOf(QWidget* w, int width) const {
    // Rows and headers know their own height; other pieces use a fixed height if set, then height
    // for width, then the size hint.
    if (auto* row = qobject_cast<PersonRow*>(w)) return row->rowHeight();
    if (auto* header = qobject_cast<GroupHeader*>(w)) return header->headerHeight();
    if (w->minimumHeight() == w->maximumHeight()) return w->maximumHeight();
    if (w->hasHeightForWidth()) return w->heightForWidth(width);
    return w->sizeHint().height();
}

void ListBody::relayout() {
    const int w = width();
    int y = 0;
    for (const Item& item : std::as_const(_items)) {
        // A piece deleted since setItems() takes neither height nor gap.
        if (!item.widget) continue;
        y += item.gapBefore;
        const int inner = std::max(0, w - item.indent - kSide);
        const int h = _heightOf(item.widget, inner);
        const QRect geometry(item.indent, y, inner, h);
        if (item.widget->geometry() != geometry) item.widget->setGeometry(geometry);
        y += h;
    }
    // Set before setFixedHeight(), whose resize event then finds the width unchanged and does not
    // start another layout.
    _laidWidth = w;
    const int height = y + kBottom;
    if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
    // The parent can change after construction, as when a scroll area takes the column into its
    // viewport, so the filter moves along.
    if (parentWidget() != _sight) {
        if (_sight) _sight->removeEventFilter(this);
        _sight = parentWidget();
        if (_sight) _sight->installEventFilter(this);
    }
    _showNear();
    update();
}

bool ListBody::holds(const QWidget* widget) const {
    // A deleted piece's pointer is null too, and would match a null argument below.
    if (!widget) return false;
    for (const Item& item : _items)
        if (item.widget == widget) return true;
    return false;
}

void ListBody::_showNear() {
    // The visible part and a quarter of a screen above and below it.
    QRect near = rect();
    if (_sight) {
        // The viewport in the column's coordinates: scrolled by 500 with a height of 400, it
        // covers 500 to 900, and near covers 400 to 1000.
        const QRect seen(-pos(), _sight->size());
        near = seen.adjusted(0, -seen.height() / 4, 0, seen.height() / 4);
    }
    for (const Item& item : std::as_const(_items)) {
        QWidget* w = item.widget;
        if (!w) continue;
        // Only a piece never explicitly shown or hidden before is hidden here; one already shown
        // stays shown after it scrolls away.
        if (!w->geometry().intersects(near)) {
            // A new piece far off waits hidden; showing the list would show it too.
            if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->hide();
            continue;
        }
        if (!w->isHidden()) continue;
        w->show();
        if (w == _located) updateHalo();
    }
}

void ListBody::moveEvent(QMoveEvent*) {
    // Scrolling moves the column.
    _showNear();
}

bool ListBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _sight && event->type() == QEvent::Resize) _showNear();
    return QWidget::eventFilter(watched, event);
}

void ListBody::resizeEvent(QResizeEvent*) {
    if (width() != _laidWidth) relayout();
}

void ListBody::setLocated(QWidget* row) {
    if (_located == row) return;
    // Taken while _located is still the old row, so that its halo gets erased.
    const QRect before = haloRect();
    _located = row;
    update(before);
    updateHalo();
}

QRect ListBody::haloRect() const {
    if (!_located || !holds(_located)) return {};
    const int reach = int(std::ceil(kHaloSpread + ui::blurExtent(kHaloBlur))) + 1;
    return _located->geometry().adjusted(-reach, -reach, reach, reach);
}

void ListBody::updateHalo() {
    const QRect r = haloRect();
    if (!r.isEmpty()) update(r);
}

void ListBody::paintEvent(QPaintEvent*) {
    if (!_located || !holds(_located)) return;
    const QRect row = _located->geometry();
    const QColor colour = _colors.emergency;
    // Negative: a reach of 21 gives -21, so the image is 42 larger each way and is drawn from 21
    // left of and above the row.
    const int reach = haloRect().left() - row.left();
    // The blurred mask is black; the halo is it in the emergency colour, made once per size.
    if (_haloImage.isNull() || _haloFor != row.size() || _haloColour != colour) {
        _haloFor = row.size();
        _haloColour = colour;
        _haloImage = QImage(row.size() + QSize(-2 * reach, -2 * reach), QImage::Format_ARGB32_Premultiplied);
        _haloImage.fill(Qt::transparent);
        QPainter ip(&_haloImage);
        ui::BoxShadow shadow;
        shadow.color = Qt::black;
        shadow.blurRadius = kHaloBlur;
        shadow.spreadRadius = kHaloSpread;
        _halo.paint(ip, QRectF(-reach, -reach, row.width(), row.height()), kRowRadius, shadow);
        // Keeps the mask's alpha and replaces its black with the colour.
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(_haloImage.rect(), colour);
    }
    QPainter p(this);
    // The pulse is applied here, not in the image, so a new opacity needs no new blur.
    p.setOpacity(_pulse());
    p.drawImage(row.topLeft() + QPoint(reach, reach), _haloImage);
}

}  // namespace corvane::widgets::room_list
