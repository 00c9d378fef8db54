/*
 * Draws a pill-shaped button with a label and up to two small controls at its right end. The
 * controls are child buttons created on first request, and their presence feeds three calculations
 * that must agree: the width in sizeHint, the positions in placeControls and the label's room in
 * paintEvent.
 */
#include "screens/setup/rooms/setup_chip.h"

#include "screens/setup/shell/setup_icons.h"
#include "ui/theme/app_theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::screens::setup {

namespace {
constexpr int kHeight = 34;
constexpr int kPadding = 14;
constexpr int kControl = 24;
}  // namespace

SetupChip::SetupChip(const QString& label, bool selected, QWidget* parent)
    : QAbstractButton(parent), _selected(selected) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The first call creates the pencil and later calls only replace its handler. An empty function
// leaves the pencil in place with nothing to run.
void SetupChip::setOnEdit(std::function<void()> onEdit) {
    if (!_edit) {
        _edit = new SetupIconButton(SetupGlyph::pencil, QStringLiteral("Rename or delete"), this);
        _edit->setObjectName(QStringLiteral("chip-edit"));
    }
    // Without this a second call would leave the earlier handler connected and one click would run
    // both.
    disconnect(_edit, &QAbstractButton::clicked, nullptr, nullptr);
    connect(_edit, &QAbstractButton::clicked, this, [onEdit = std::move(onEdit)] {
        if (onEdit) onEdit();
    });
    updateGeometry();
    placeControls();
}

void SetupChip::setOnDelete(std::function<void()> onDelete) {
    if (!_delete) {
        _delete = new SetupIconButton(SetupGlyph::bin, QStringLiteral("Delete"), this);
        _delete->setObjectName(QStringLiteral("chip-delete"));
    }
    disconnect(_delete, &QAbstractButton::clicked, nullptr, nullptr);
    connect(_delete, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] {
        if (onDelete) onDelete();
    });
    updateGeometry();
    placeControls();
}

QSize SetupChip::sizeHint() const {
    // Measured in bold even when the label is drawn regular, so selecting a chip does not change
    // its width. A label 60 wide with both controls gives 60 + 28 + 48 = 136.
    QFont bold = font();
    bold.setPixelSize(13);
    bold.setBold(true);
    const int advance = QFontMetrics(bold).horizontalAdvance(text());
    const int controls = (_edit ? kControl : 0) + (_delete ? kControl : 0);
    return {advance + 2 * kPadding + controls, kHeight};
}

void SetupChip::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeControls();
}

// Works from the right edge inwards, delete first. In a chip 136 wide with both, delete starts at
// 136 - 6 - 24 = 106 and the pencil at 82; a single control takes the outer place.
void SetupChip::placeControls() {
    int right = width() - 6;
    for (SetupIconButton* control : {_delete, _edit}) {
        if (!control) continue;
        right -= kControl;
        control->setGeometry(right, (height() - kControl) / 2, kControl, kControl);
    }
}

void SetupChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const QColor accent = theme.status().accent;
    if (!isEnabled()) painter.setOpacity(0.4);
    // The inset of 1 leaves room for the outer half of the 2-wide selected border, which would
    // otherwise be clipped.
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = _selected ? accent : theme.surfaces().chip;
    if (_selected) fill.setAlphaF(0.22);
    painter.fillPath(path, fill);
    painter.setPen(QPen(_selected ? accent : theme.surfaces().divider, _selected ? 2.0 : 1.0));
    painter.drawPath(path);
    QFont label = font();
    label.setPixelSize(13);
    label.setBold(_selected);
    painter.setFont(label);
    painter.setPen(theme.surfaces().text);
    // With both controls in a chip 136 wide the text area is 136 - 28 - 48 + 6 = 66, so it ends at
    // 80, just short of the pencil at 82.
    const int controls = (_edit ? kControl : 0) + (_delete ? kControl : 0);
    painter.drawText(QRect(kPadding, 0, width() - 2 * kPadding - controls + (controls ? 6 : 0), height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace corvane::screens::setup
