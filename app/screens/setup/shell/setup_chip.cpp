/*
 * Paints the pill-shaped chip and fits an optional pencil and bin inside it. The size hint, the
 * painting and the placing of the controls share the same padding constants and control width, so
 * they must change together or the label runs under the icons. Adding a control asks the layout
 * for a new size and places it at once; a resize places it again.
 */
#include "screens/setup/shell/setup_chip.h"

#include "screens/setup/shell/setup_icons.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::screens::setup {

namespace {
constexpr int kSetupChipPadX = 12;
constexpr int kSetupChipPadY = 7;
constexpr int kSetupChipControl = 15;
constexpr int kSetupChipControlGap = 6;

QFont setupChipFont(const QFont& base, bool bold) {
    return ui::textFont(ui::TextStyle::meta, base, bold ? QFont::Bold : QFont::Medium);
}

// Never lower than a control, and measured bold so that selecting keeps the height: text 17 px
// high gives 2 * 7 + 17 = 31, 12 px gives 14 + 15 = 29.
int setupChipHeight(const QFont& base) {
    return 2 * kSetupChipPadY + std::max(QFontMetrics(setupChipFont(base, true)).height(), kSetupChipControl);
}
}  // namespace

SetupChip::SetupChip(const QString& label, bool selected, QWidget* parent)
    : QAbstractButton(parent), _selected(selected) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(setupChipHeight(font()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Changes only the look and the cursor: clicked() still goes out, so an inert chip is one with
// nothing connected.
void SetupChip::setTappable(bool tappable) {
    _tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void SetupChip::setOnEdit(std::function<void()> onEdit) {
    if (!_edit) {
        _edit = new SetupIconButton(SetupGlyph::pencil, QStringLiteral("Rename or delete"), this);
        _edit->setObjectName(QStringLiteral("chip-edit"));
        _edit->setFixedSize(kSetupChipControl, kSetupChipControl);
    }
    // Drops the earlier handler, or both would run on one click. An empty function leaves the
    // pencil in place but idle.
    disconnect(_edit, &QAbstractButton::clicked, nullptr, nullptr);
    connect(_edit, &QAbstractButton::clicked, this, [onEdit = std::move(onEdit)] {
        if (onEdit) onEdit();
    });
    updateGeometry();
    _placeControls();
}

void SetupChip::setOnDelete(std::function<void()> onDelete) {
    if (!_delete) {
        _delete = new SetupIconButton(SetupGlyph::bin, QStringLiteral("Delete"), this);
        _delete->setObjectName(QStringLiteral("chip-delete"));
        _delete->setFixedSize(kSetupChipControl, kSetupChipControl);
    }
    disconnect(_delete, &QAbstractButton::clicked, nullptr, nullptr);
    connect(_delete, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] {
        if (onDelete) onDelete();
    });
    updateGeometry();
    _placeControls();
}

int SetupChip::_controlsWidth() const {
    return (_edit ? kSetupChipControlGap + kSetupChipControl : 0) +
           (_delete ? kSetupChipControlGap + kSetupChipControl : 0);
}

QSize SetupChip::sizeHint() const {
    // Measured bold, so choosing a chip does not move its neighbours.
    const int advance = QFontMetrics(setupChipFont(font(), true)).horizontalAdvance(text());
    return {advance + 2 * kSetupChipPadX + _controlsWidth(), setupChipHeight(font())};
}

void SetupChip::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    _placeControls();
}

void SetupChip::_placeControls() {
    int right = width() - kSetupChipPadX;
    // From the right padding inwards, so the pencil lands left of the bin. With both at width 120:
    // bin at 120 - 12 - 15 = 93, pencil at 93 - 6 - 15 = 72; the label's rectangle ends at 66.
    for (SetupIconButton* control : {_delete, _edit}) {
        if (!control) continue;
        right -= kSetupChipControl;
        control->setGeometry(right, (height() - kSetupChipControl) / 2, kSetupChipControl, kSetupChipControl);
        right -= kSetupChipControlGap;
    }
}

void SetupChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const QColor accent = theme.status().accent;
    const bool tappable = isTappable();
    const double border = _selected ? 2.0 : 1.0;
    // A pen is centred on its path, so the box is pulled in by half the border; otherwise the
    // outer half would be cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    if (_selected) {
        QColor fill = accent;
        fill.setAlphaF(0.18);
        painter.fillPath(path, fill);
    }
    QColor edge = _selected ? accent : tappable ? theme.surfaces().textMuted : theme.surfaces().divider;
    painter.setPen(QPen(edge, border));
    painter.drawPath(path);
    painter.setFont(setupChipFont(font(), _selected));
    // Not tappable wins over selected here: such a chip keeps the accent edge, the tint and the
    // bold label, and only its text goes muted.
    painter.setPen(!tappable   ? theme.surfaces().textMuted
                   : _selected ? theme.surfaces().text
                               : theme.surfaces().textMuted);
    painter.drawText(QRect(kSetupChipPadX, 0, width() - 2 * kSetupChipPadX - _controlsWidth(), height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

SetupChip* statusListChip(const QString& label, std::function<void()> onTap, bool selected,
                          std::function<void()> onEdit, QWidget* parent) {
    auto* chip = new SetupChip(label, selected, parent);
    // Has to come before the next line, which moves onTap away.
    chip->setTappable(bool(onTap));
    if (onTap) QObject::connect(chip, &QAbstractButton::clicked, chip, [onTap = std::move(onTap)] { onTap(); });
    if (onEdit) chip->setOnEdit(std::move(onEdit));
    return chip;
}

}  // namespace corvane::screens::setup
