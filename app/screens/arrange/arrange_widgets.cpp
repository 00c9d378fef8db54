/*
 * Draws the tiles, drop slots and columns of a button arranger and turns mouse events on a tile
 * into drag calls on the screen. A column view builds itself once from the screen's column data
 * and wraps each button's tile in a slot. A press only arms a tile; the screen's drag begins once
 * the pointer has moved far enough, and the release ends it. The drag state lives in the screen:
 * slots and columns read it while painting, so a change shows only after they are repainted. The
 * drag layer needs start() before follow(), because start() sets the offset that follow()
 * subtracts.
 */
#include "screens/arrange/arrange_widgets.h"

#include "models/board/button_purpose.h"
#include "platform/unawaited_task.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "widgets/corv_button.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::screens::arrange {

namespace {

constexpr int kArrangeTileHeight = 52;
constexpr int kArrangeCaptionHeight = 16;
constexpr int kArrangeDragStart = 6;
constexpr int kArrangeGhostWidth = 180;
constexpr int kArrangeBar = 4;
constexpr int kArrangeFreeSpace = 48;

const ui::CorvButtonStyle& arrangeStyleAt(const ui::AppTheme& theme, int index) {
    const QList<ui::CorvButtonStyle>& palette = theme.buttons().palette;
    // The second modulo keeps a negative index in range, since % takes the sign of the dividend:
    // with 5 entries, -1 gives -1, then 4, then 4, and 7 gives 2. The palette must not be empty,
    // as that would divide by zero. The result refers into the theme, so the caller keeps the
    // theme alive while using it.
    return palette.at(((index % palette.size()) + palette.size()) % palette.size());
}

}  // namespace

ArrangeTile::ArrangeTile(ArrangeButtonsScreen& screen, ArrangeDrag data, int styleIndex, const QString& caption,
                         QWidget* parent)
    : QWidget(parent), _screen(&screen), _data(std::move(data)), _styleIndex(styleIndex), _caption(caption) {
    // The parameter has been moved from by now, so the body reads _data. A button tile is named by
    // its key, a bucket tile by its label.
    setObjectName(_data.button ? QStringLiteral("arrange-button-") + _data.button->key()
                               : QStringLiteral("bucket-") + label());
    setCursor(Qt::OpenHandCursor);
    // The widget is 52 high, or 68 with a caption, which gets its own strip below the face.
    setFixedHeight(kArrangeTileHeight + (_caption.isEmpty() ? 0 : kArrangeCaptionHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A button wins over a bucket when both are set; with neither the label is empty.
QString ArrangeTile::label() const {
    if (_data.button) return _data.button->item.value();
    return _data.bucket ? _data.bucket->item.value() : QString();
}

void ArrangeTile::setDragged(bool dragged) {
    if (_dragged == dragged) return;
    _dragged = dragged;
    update();
}

// The width is only a wish, as the size policy lets the layout stretch the tile; the height is the
// fixed one set in the constructor.
QSize ArrangeTile::sizeHint() const { return {140, height()}; }

void ArrangeTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to everything painted below, so the tile stays in its place as a faded
    // copy while it is dragged.
    if (_dragged) p.setOpacity(0.3);
    const auto theme = ui::AppThemeLookup::of(this);
    const ui::CorvButtonStyle& style = arrangeStyleAt(theme, _styleIndex);
    // The half-pixel inset centres the one-pixel border on whole pixels. The height comes from the
    // constant and not from height(), which would take in the caption strip.
    const QRectF face = QRectF(0.5, 0.5, width() - 1, kArrangeTileHeight - 1);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    fill.setColorAt(0, style.top);
    fill.setColorAt(1, style.bottom);
    p.setBrush(fill);
    p.setPen(QPen(style.border, 1));
    p.drawRoundedRect(face, 8, 8);

    const models::ButtonPurpose purpose =
        _data.button ? _data.button->purpose : (_data.bucket ? _data.bucket->purpose : models::ButtonPurpose::what);
    const QFont badgeFont = ui::textFont(ui::TextStyle::badge, font());
    const QString badge = models::buttonPurposeLabel(purpose);
    const QFontMetricsF badgeMetrics(badgeFont);
    const double badgeWidth = badgeMetrics.horizontalAdvance(badge) + 10;
    // The badge is placed from the right edge, 6 in from the face. In a tile 200 wide the face
    // ends at 199.5, so a badge 40 wide spans 153.5 to 193.5.
    const QRectF badgeBox(face.right() - badgeWidth - 6, face.center().y() - 9, badgeWidth, 18);
    p.setPen(Qt::NoPen);
    QColor badgeFill = style.label;
    badgeFill.setAlphaF(0.18);
    p.setBrush(badgeFill);
    p.drawRoundedRect(badgeBox, 9, 9);
    p.setFont(badgeFont);
    p.setPen(style.label);
    p.drawText(badgeBox, Qt::AlignCenter, badge);

    const QFont labelFont = ui::textFont(ui::TextStyle::body, font(), QFont::DemiBold);
    p.setFont(labelFont);
    // The label gets what the badge leaves: 10 of margin on the left and a gap of 6 before the
    // badge. With the badge starting at 153.5 the text box is 137 wide, from 10.5 to 147.5.
    const QRectF textBox(face.left() + 10, face.top() + 4, badgeBox.left() - face.left() - 16, face.height() - 8);
    // Up to two lines, the rest cut with an ellipsis.
    const QFontMetricsF metrics(labelFont);
    QString text = label();
    // The extra 1 absorbs fractional font metrics, so that two full lines are not taken for three.
    // With a line spacing of 20 the limit is 41: two lines pass, three are cut.
    if (metrics.boundingRect(textBox, Qt::TextWordWrap, text).height() > metrics.lineSpacing() * 2 + 1) {
        // Each try measures the text with the ellipsis already added, since that can itself cause
        // another wrap. Stopping at one character ends the loop even when the box is too narrow
        // for any text.
        while (text.size() > 1 &&
               metrics.boundingRect(textBox, Qt::TextWordWrap, text + QStringLiteral("\u2026")).height() >
                   metrics.lineSpacing() * 2 + 1)
            text.chop(1);
        text += QStringLiteral("\u2026");
    }
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text);

    if (!_caption.isEmpty()) {
        const QFont captionFont = ui::textFont(ui::TextStyle::caption, font());
        p.setFont(captionFont);
        p.setPen(theme.surfaces().textMuted);
        const QRectF captionBox(2, kArrangeTileHeight, width() - 4, kArrangeCaptionHeight);
        p.drawText(captionBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(captionFont).elidedText(_caption, Qt::ElideRight, captionBox.width()));
    }
}

// Only the left button arms the tile. Accepting the press keeps the following moves and the
// release coming to this tile, even when the pointer leaves it.
void ArrangeTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _pressAt = event->position().toPoint();
    event->accept();
}

void ArrangeTile::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressAt || !_screen) return QWidget::mouseMoveEvent(event);
    const QPoint global = event->globalPosition().toPoint();
    // The threshold counts only until the drag has begun, so moving back near the press point does
    // not stop it. Moving 3 right and 2 down gives 5 and does nothing; 3 and 3 gives 6 and starts
    // the drag. The same event then goes on to dragTo().
    if (!_screen->dragging()) {
        if ((event->position().toPoint() - *_pressAt).manhattanLength() < kArrangeDragStart) return;
        _screen->beginDrag(_data, this, *_pressAt);
    }
    _screen->dragTo(global);
    event->accept();
}

void ArrangeTile::mouseReleaseEvent(QMouseEvent* event) {
    // The press is cleared on every path, so a later move cannot start a drag from an old point. A
    // release without a running drag is passed to the base class.
    const bool wasPressed = _pressAt.has_value();
    _pressAt.reset();
    if (!wasPressed || !_screen || !_screen->dragging()) return QWidget::mouseReleaseEvent(event);
    // The screen may rebuild this tile on the drop.
    QPointer<ArrangeButtonsScreen> screen = _screen;
    // What is needed from the event and the tile is taken before endDrag(); no member may be
    // touched after that call.
    const QPoint global = event->globalPosition().toPoint();
    event->accept();
    screen->endDrag(global);
}

ArrangeSlot::ArrangeSlot(ArrangeButtonsScreen& screen, int column, int index, ArrangeTile* tile, QWidget* parent)
    : QWidget(parent), _screen(&screen), _tile(tile) {
    // The tile must carry a button, not just a bucket, because its key is read here without a
    // check.
    setObjectName(QStringLiteral("arrange-slot-") + tile->data().button->key());
    setProperty("arrangeColumn", column);
    setProperty("arrangeIndex", index);
    auto* column_ = new QVBoxLayout(this);
    // The top margin of 6 reserves room for the accent bar of 4 and a gap of 2, so showing the bar
    // neither covers the tile nor shifts the layout.
    column_->setContentsMargins(0, kArrangeBar + 2, 0, 0);
    column_->setSpacing(0);
    // The tile arrives without a parent from the column view; from here on the slot owns it.
    tile->setParent(this);
    column_->addWidget(tile);
}

void ArrangeSlot::paintEvent(QPaintEvent*) {
    if (!_screen || !_screen->dragging() || _screen->hoverSlot() != _tile->data().button) return;
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), kArrangeBar), ui::AppThemeLookup::of(this).status().accent);
}

ArrangeColumnView::ArrangeColumnView(ArrangeButtonsScreen& screen, int column, QWidget* parent)
    : QWidget(parent), _screen(&screen), _column(column) {
    setObjectName(QStringLiteral("arrange-column-") + QString::number(column));
    setProperty("arrangeColumn", column);
    // The column must exist in the screen's data. Titles and buttons are read only here, so a
    // changed column needs a new view.
    const ArrangeColumn& data = screen.columns().columns().at(column);
    auto* list = new QVBoxLayout(this);
    list->setContentsMargins(8, 8, 8, 8);
    list->setSpacing(4);
    auto* head = new QHBoxLayout;
    auto* title = new QPushButton(
        data.title.isEmpty() ? QStringLiteral("Column ") + QString::number(column + 1) : data.title, this);
    title->setObjectName(QStringLiteral("arrange-title-") + QString::number(column));
    title->setFlat(true);
    title->setCursor(Qt::PointingHandCursor);
    title->setToolTip(QStringLiteral("Rename this column"));
    title->setStyleSheet(QStringLiteral("QPushButton { text-align: left; font-weight: 600; font-size: 15px; border: "
                                        "none; padding: 4px; color: %1; }")
                             .arg(ui::AppThemeLookup::of(&screen).surfaces().text.name()));
    // The click handlers hold the screen weakly and do nothing once it is gone. The column number
    // is captured by value and stays as it was when the view was built.
    QPointer<ArrangeButtonsScreen> weak(&screen);
    connect(title, &QPushButton::clicked, this, [weak, column] {
        if (weak) platform::startUnawaited(weak->rename(column), QStringLiteral("arrange widgets: rename"));
    });
    head->addWidget(title, 1);
    const int columns = screen.columns().size();
    // Only an empty column can be removed, and only while there are at least two, so the last one
    // has no remove button.
    if (data.buttons.isEmpty() && columns >= 2) {
        auto* remove = new QPushButton(QStringLiteral("\u00D7"), this);
        remove->setObjectName(QStringLiteral("arrange-remove-") + QString::number(column));
        // The sign says nothing to a screen reader; the words say what it does.
        remove->setAccessibleName(QStringLiteral("Remove this empty column"));
        remove->setToolTip(QStringLiteral("Remove this empty column"));
        remove->setFlat(true);
        remove->setFixedSize(28, 28);
        connect(remove, &QPushButton::clicked, this, [weak, column] {
            if (weak) weak->removeColumn(column);
        });
        head->addWidget(remove);
    }
    list->addLayout(head);
    if (data.buttons.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("Drop buttons here"), this);
        empty->setObjectName(QStringLiteral("arrange-empty-") + QString::number(column));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        QPalette palette = empty->palette();
        palette.setColor(QPalette::WindowText, ui::AppThemeLookup::of(&screen).surfaces().textMuted);
        empty->setPalette(palette);
        empty->setMinimumHeight(kArrangeFreeSpace);
        list->addWidget(empty);
    }
    for (int i = 0; i < data.buttons.size(); ++i) {
        // The column number serves as the style index, so all tiles of a column share one palette
        // entry.
        auto* tile = new ArrangeTile(screen, ArrangeDrag{data.buttons[i], std::nullopt}, column);
        list->addWidget(new ArrangeSlot(screen, column, i, tile, this));
    }
    // This leaves a strip below the last tile that belongs to the column but to no slot.
    list->addSpacing(kArrangeFreeSpace);
    list->addStretch(1);
}

void ArrangeColumnView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme.surfaces().panelBorder, 1));
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, theme.surfaces().panelTop);
    fill.setColorAt(1, theme.surfaces().panelBottom);
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
    // The tint shows only while no slot is hovered, so the column highlight and a slot's bar do
    // not appear together.
    if (_screen && _screen->dragging() && _screen->hoverColumn() == _column && !_screen->hoverSlot()) {
        QColor tint = theme.status().accent;
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(box, 10, 10);
    }
}

ArrangeDragLayer::ArrangeDragLayer(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("arrange-drag-copy"));
    // Without this the copy, raised under the pointer, would catch the mouse events meant for the
    // widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ArrangeDragLayer::start(QWidget* tile, QPoint grabPoint) {
    const qreal ratio = tile->devicePixelRatioF();
    QPixmap shot(tile->size() * ratio);
    shot.setDevicePixelRatio(ratio);
    shot.fill(Qt::transparent);
    // Leaving out the window background keeps the area outside the rounded corners transparent.
    tile->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    // The grab point shrinks with the picture: for a tile 360 wide the scale is 0.5, so a grab at
    // (100, 20) becomes an offset of (50, 10). A tile without width falls back to 1.
    const double scale = tile->width() > 0 ? double(kArrangeGhostWidth) / tile->width() : 1.0;
    const QPixmap scaled =
        shot.scaledToWidth(kArrangeGhostWidth * int(shot.devicePixelRatio()), Qt::SmoothTransformation);
    setPixmap(scaled);
    setFixedSize(scaled.size() / scaled.devicePixelRatio());
    // Follows from the point where it was picked up.
    _offset = QPoint(int(grabPoint.x() * scale), int(grabPoint.y() * scale));
    raise();
    show();
}

void ArrangeDragLayer::follow(QPoint posInParent) { move(posInParent - _offset); }

}  // namespace corvane::screens::arrange
