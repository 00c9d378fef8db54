/*
 * Paints a fixed warning that the alert sound cannot be heard: a rounded chip with a crossed-out
 * speaker and a short text. The text never changes, so the widget has no setter, and its owner
 * simply shows or hides it. The size hint and the painting use the same paddings, gap and font and
 * have to be changed together.
 */
#include "screens/main/header/sound_chip.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace corvane::screens {

namespace {

constexpr int kChipPadH = 8;
constexpr int kChipPadV = 4;
constexpr int kChipGap = 5;
constexpr double kChipRadius = 8;
// Dark text reads on the amber face in every pack.
constexpr QRgb kOnAmber = 0xFF2A1E00;

}  // namespace

SoundChip::SoundChip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("soundChip"));
    setToolTip(hint());
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString SoundChip::text() { return QStringLiteral("No alert sound"); }

// The line breaks are written into the text because Qt does not wrap a plain text tooltip by
// itself.
QString SoundChip::hint() {
    return QStringLiteral(
        "This computer could not play the alert sound.\nSignals still arrive and appear on screen. They just\nwill "
        "not make a noise. Check the audio output, and\nthat media playback works on this computer.");
}

QFont SoundChip::_textFont() const { return ui::textFont(ui::TextStyle::small, font(), QFont::Bold); }

QSize SoundChip::sizeHint() const {
    const QFontMetrics metrics(_textFont());
    // From left to right: padding, icon, gap, text with one spare pixel, padding.
    return {2 * kChipPadH + kIcon + kChipGap + metrics.horizontalAdvance(text()) + 1,
            2 * kChipPadV + std::max(kIcon, metrics.height())};
}

// At the minimum only the icon and the side paddings are left, and the text is cut away.
QSize SoundChip::minimumSizeHint() const { return {2 * kChipPadH + kIcon, sizeHint().height()}; }

void SoundChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto status = ui::AppThemeLookup::of(this).status();
    painter.setPen(Qt::NoPen);
    painter.setBrush(status.warn);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
    const QColor ink = QColor::fromRgba(kOnAmber);
    // A speaker, crossed out.
    const QRectF icon(kChipPadH, (height() - kIcon) / 2.0, kIcon, kIcon);
    QPainterPath speaker;
    // The outline starts at the small back part, widens to the full height at 0.6 of the icon, and
    // returns as a mirror image, which leaves the right side free for the stroke.
    speaker.moveTo(icon.left() + 1, icon.top() + kIcon * 0.35);
    speaker.lineTo(icon.left() + kIcon * 0.3, icon.top() + kIcon * 0.35);
    speaker.lineTo(icon.left() + kIcon * 0.6, icon.top() + 1);
    speaker.lineTo(icon.left() + kIcon * 0.6, icon.bottom() - 1);
    speaker.lineTo(icon.left() + kIcon * 0.3, icon.top() + kIcon * 0.65);
    speaker.lineTo(icon.left() + 1, icon.top() + kIcon * 0.65);
    speaker.closeSubpath();
    painter.setBrush(ink);
    painter.drawPath(speaker);
    // The speaker was filled without an outline; this pen draws the stroke across it and also
    // gives the text below its colour.
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(icon.left() + 1, icon.top() + 1), QPointF(icon.right() - 1, icon.bottom() - 1));
    painter.setFont(_textFont());
    // Held at zero when the chip is narrower than its paddings, icon and gap.
    const QRect textRect(kChipPadH + kIcon + kChipGap, 0, std::max(0, width() - 2 * kChipPadH - kIcon - kChipGap),
                         height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

}  // namespace corvane::screens
