/*
 * Paints the banner for an unsent emergency by hand and lays out a centred message above a retry
 * button. Neither widget sends anything itself: the banner calls its callback when the left button
 * is released inside its bounds, and the message hands its callback on to the button. Either
 * callback may be empty, and the press then does nothing.
 */
#include "widgets/emergency_parts.h"

#include "ui/theme/text_styles.h"
#include "widgets/admin/admin_card.h"
#include "widgets/corv_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane::widgets {

EmergencyBanner::EmergencyBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emergency-failure-banner"));
    setCursor(Qt::PointingHandCursor);
    // The text is painted rather than held by a label, so a screen reader gets it only through
    // this name.
    setAccessibleName(QString::fromLatin1(kText));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The vertical policy is Fixed, so 52 is the height a layout gives the banner; 320 is only a
// preferred width.
QSize EmergencyBanner::sizeHint() const { return {320, 52}; }

void EmergencyBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    QColor red = QColor::fromRgba(0xFFD32F2F);
    // Nothing dims a hand-painted widget for us, so the disabled look is made here.
    if (!isEnabled()) red.setAlphaF(0.6);
    p.fillPath(path, red);
    // A white warning triangle with its mark.
    const QRectF icon(14, (height() - 24) / 2.0, 24, 24);
    QPainterPath triangle;
    triangle.moveTo(icon.center().x(), icon.top());
    triangle.lineTo(icon.right(), icon.bottom());
    triangle.lineTo(icon.left(), icon.bottom());
    triangle.closeSubpath();
    p.fillPath(triangle, Qt::white);
    p.setPen(QPen(red, 2.5, Qt::SolidLine, Qt::RoundCap));
    // At the hinted height of 52 the icon spans y 14 to 38: the stem runs from 22 to 31 and the
    // dot sits at 35.
    p.drawLine(QPointF(icon.center().x(), icon.top() + 8), QPointF(icon.center().x(), icon.bottom() - 7));
    p.drawPoint(QPointF(icon.center().x(), icon.bottom() - 3));
    p.setFont(ui::textFont(ui::TextStyle::strong, font()));
    p.setPen(Qt::white);
    // The icon ends at x = 14 + 24 = 38, so starting at 48 leaves a gap of 10 before the text.
    p.drawText(rect().adjusted(48, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
               QString::fromLatin1(kText));
}

void EmergencyBanner::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled() && _onTap)
        _onTap();
}

EmergencyMessage::EmergencyMessage(const QStringList& lines, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent), _text(lines.join(QLatin1Char('\n'))) {
    auto* column = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which keeps the message
    // and button vertically centred.
    column->addStretch(1);
    auto* message = widgets::adminLabel(_text, ui::TextStyle::subtitle, QFont::Normal, this, true);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    column->addSpacing(16);
    auto* retry = new widgets::CorvButton(
        QStringLiteral("Retry"), [](const ui::AppButtons& b) { return b.neutral; }, this);
    retry->setObjectName(QStringLiteral("emergency-retry"));
    retry->setFixedSize(160, 48);
    retry->setOnPressed([onRetry = std::move(onRetry)] {
        if (onRetry) onRetry();
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

}  // namespace corvane::widgets
