/*
 * Draws a compact header button with a sliders icon and the listened channels' names, and reports
 * a left click on it. setNames turns the list into one string, and the size hint, the painting and
 * the accessible name all follow from it. The hint and the painting use the same padding, icon and
 * gap constants, so a change to one must be made in the other or the text is cut too early.
 */
#include "screens/main/header/channel_switcher.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace corvane::screens {

namespace {

constexpr int kPadH = 10;
constexpr int kPadV = 6;
constexpr int kSwitcherGap = 6;
constexpr double kRadius = 8;

}  // namespace

QString channelSwitcherText(const QStringList& visibleNames) {
    return visibleNames.isEmpty() ? QStringLiteral("No channels") : visibleNames.join(QStringLiteral(", "));
}

ChannelSwitcher::ChannelSwitcher(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("channelSwitcher"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // _text is still empty here, so this call gets past the equality check and puts "No channels"
    // and the accessible name in place.
    setNames({});
}

void ChannelSwitcher::setNames(const QStringList& visibleNames) {
    const QString text = channelSwitcherText(visibleNames);
    if (text == _text) return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont ChannelSwitcher::_textFont() const { return ui::textFont(ui::TextStyle::small, font(), QFont::Medium); }

QSize ChannelSwitcher::sizeHint() const {
    const QFontMetrics metrics(_textFont());
    // The fixed parts take 2 * 10 + 14 + 6 = 40 px, the same amount paintEvent subtracts for the
    // text; the extra pixel is slack against eliding at this width.
    return {2 * kPadH + kIcon + kSwitcherGap + metrics.horizontalAdvance(_text) + 1,
            2 * kPadV + std::max(kIcon, metrics.height())};
}

// Lets a layout shrink the box to 34 px, the icon and its padding; paintEvent then clamps the text
// width to 0.
QSize ChannelSwitcher::minimumSizeHint() const { return {2 * kPadH + kIcon, sizeHint().height()}; }

void ChannelSwitcher::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the box and released outside is not a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
    QWidget::mouseReleaseEvent(event);
}

void ChannelSwitcher::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const auto& surfaces = theme.surfaces();
    painter.setPen(QPen(surfaces.panelBorder, 1));
    painter.setBrush(surfaces.chip);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    // A tuning icon: three sliders with their knobs.
    const QRectF icon(kPadH, (height() - kIcon) / 2.0, kIcon, kIcon);
    painter.setPen(QPen(surfaces.icon, 1.4, Qt::SolidLine, Qt::RoundCap));
    const double knobs[] = {0.7, 0.3, 0.55};
    for (int i = 0; i < 3; ++i) {
        // The lines sit at 20%, 50% and 80% of the icon: 2.8, 7 and 11.2 px below its top.
        const double y = icon.top() + icon.height() * (0.2 + 0.3 * i);
        painter.drawLine(QPointF(icon.left(), y), QPointF(icon.right(), y));
        painter.setBrush(surfaces.icon);
        painter.drawEllipse(QPointF(icon.left() + icon.width() * knobs[i], y), 1.8, 1.8);
    }
    painter.setPen(surfaces.text);
    painter.setFont(_textFont());
    const QRect textRect(kPadH + kIcon + kSwitcherGap, 0, std::max(0, width() - 2 * kPadH - kIcon - kSwitcherGap),
                         height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(painter.font()).elidedText(_text, Qt::ElideRight, textRect.width()));
}

}  // namespace corvane::screens
