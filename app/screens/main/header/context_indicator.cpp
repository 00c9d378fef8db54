/*
 * Shows in one line where pages are sent or who sent the current one, with an arrow for the
 * direction, and reports taps. contextLookFor builds the text and the direction; setLook stores
 * them for measuring and painting. The stored direction and the busy flag together decide whether
 * the line can be tapped, which governs both the cursor and the tapped signal.
 */
#include "screens/main/header/context_indicator.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace corvane::screens {

namespace {

constexpr int kContextGap = 4;
const QString kMore = QStringLiteral("  ▾");

}  // namespace

// A sender label wins over any send channel. With channel “Ward” and no sender, a wide header
// reads “Sending on: Ward” plus the arrow mark, and a narrow one just “Ward” plus the mark. The
// incoming text gets no mark, as it cannot be tapped.
ContextLook contextLookFor(const std::optional<QString>& senderLabel, const std::optional<QString>& sendChannelName,
                           bool narrow) {
    if (senderLabel) return {true, narrow ? *senderLabel : QStringLiteral("Received from: ") + *senderLabel};
    if (!sendChannelName) return {false, QStringLiteral("No send channel") + kMore};
    return {false, (narrow ? QString() : QStringLiteral("Sending on: ")) + *sendChannelName + kMore};
}

ContextIndicator::ContextIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("contextIndicator"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setLook(contextLookFor(std::nullopt, std::nullopt, false));
}

void ContextIndicator::setLook(const ContextLook& look) {
    _look = look;
    setAccessibleName(look.text);
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

// Nothing that is painted depends on the busy flag, so only the cursor has to follow it.
void ContextIndicator::setBusy(bool busy) {
    _busy = busy;
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QFont ContextIndicator::_textFont() const { return ui::textFont(ui::TextStyle::caption, font(), QFont::Medium); }

QSize ContextIndicator::sizeHint() const {
    const QFontMetrics metrics(_textFont());
    return {kIcon + kContextGap + metrics.horizontalAdvance(_look.text) + 1, std::max(kIcon, metrics.height())};
}

QSize ContextIndicator::minimumSizeHint() const { return {kIcon + kContextGap, sizeHint().height()}; }

void ContextIndicator::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off and released outside the widget does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isTappable())
        emit tapped();
    QWidget::mouseReleaseEvent(event);
}

void ContextIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ui::AppThemeLookup::of(this).surfaces().textMuted;
    // The arrow: up and right for sending, down and left for a received page.
    const QRectF box(1.5, (height() - kIcon) / 2.0 + 1.5, kIcon - 3, kIcon - 3);
    // The box is 10 by 10, inset by 1.5 on each side of the 13 pixel icon, which leaves room for
    // the round ends of the 1.6 pen. Each arrow is a diagonal shaft and a separate stroke for the
    // head, whose two legs of 6 pixels meet at the tip.
    QPainterPath arrow;
    if (_look.incoming) {
        arrow.moveTo(box.topRight());
        arrow.lineTo(box.bottomLeft());
        arrow.moveTo(box.left(), box.top() + box.height() * 0.4);
        arrow.lineTo(box.bottomLeft());
        arrow.lineTo(box.left() + box.width() * 0.6, box.bottom());
    } else {
        arrow.moveTo(box.bottomLeft());
        arrow.lineTo(box.topRight());
        arrow.moveTo(box.left() + box.width() * 0.4, box.top());
        arrow.lineTo(box.topRight());
        arrow.lineTo(box.right(), box.top() + box.height() * 0.6);
    }
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(arrow);
    painter.setFont(_textFont());
    const QRect textRect(kIcon + kContextGap, 0, std::max(0, width() - kIcon - kContextGap), height());
    // The text is cut to the room that is left, so a width between the minimum and the size hint
    // still works.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(painter.font()).elidedText(_look.text, Qt::ElideRight, textRect.width()));
}

}  // namespace corvane::screens
