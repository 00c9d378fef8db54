/*
 * Paints a pill-shaped button that shows whether it is selected, and supplies a factory that makes
 * such chips for callers who know only a label, a state and a tap callback. A click runs the
 * callback and leaves the selection alone; setSelected() changes it, along with the description
 * given to screen readers.
 */
#include "widgets/staff/choice_chip.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace corvane::widgets {

namespace {

// Shared by sizeHint() and paintEvent(), so the text is measured in the font it is drawn in.
QFont chipFont(const QFont& base) { return ui::textFont(ui::TextStyle::body, base, QFont::DemiBold); }

}  // namespace

ChoiceChip::ChoiceChip(const QString& label, bool selected, QWidget* parent)
    : QPushButton(label, parent), _selected(selected) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
}

void ChoiceChip::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

QSize ChoiceChip::sizeHint() const {
    const double text = QFontMetricsF(chipFont(font())).horizontalAdvance(this->text());
    // Rounded up, then 16 added on each side: text 50.3 wide asks for 51 + 32 = 83. Painting
    // allows 82 - 24 = 58 for the text, so at this width it is not elided.
    return QSize(int(std::ceil(text)) + 32, kHeight);
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height turns both ends into semicircles.
    const double radius = face.height() / 2;
    QColor fill = _selected ? theme.buttons().accent.top : theme.surfaces().chip;
    if (isDown()) fill = fill.darker(115);
    p.setBrush(fill);
    p.setPen(QPen(_selected ? theme.buttons().accent.border : theme.surfaces().panelBorder, 1));
    p.drawRoundedRect(face, radius, radius);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(theme.buttons().accent.highlight, 2));
        p.drawRoundedRect(face.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    p.setFont(chipFont(font()));
    p.setPen(_selected ? theme.buttons().accent.label : theme.surfaces().text);
    const QString shown = QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, face.width() - 24);
    p.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

StaffChipMaker choiceChipMaker(QWidget* parent) {
    // The maker may be kept past its parent: a chip made then has none until it is placed.
    return [parent = QPointer<QWidget>(parent)](const QString& label, bool selected,
                                                std::function<void()> onTap) -> QWidget* {
        auto* chip = new ChoiceChip(label, selected, parent.data());
        // The chip is its own context object, so the callback lives as long as the chip.
        QObject::connect(chip, &QAbstractButton::clicked, chip, [onTap = std::move(onTap)] {
            if (onTap) onTap();
        });
        return chip;
    };
}

}  // namespace corvane::widgets
