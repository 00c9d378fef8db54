/*
 * Maps the state of the page connection to a short text with a coloured dot, and paints the two.
 * connectionLookFor depends on its arguments alone and returns a ConnectionLook; setLook stores
 * it, and the font, dot size, dot colour, size hints and painting all derive from that stored
 * value. Since loud and quiet looks differ in size, setLook asks for a new layout as well as a
 * repaint.
 */
#include "screens/main/header/connection_indicator.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QFontMetrics>
#include <QPainter>

namespace corvane::screens {

namespace {

constexpr int kIndicatorGap = 6;
// Instability levels at which a connected link reads as unstable, and as bad.
constexpr int kUnstableLevel = 2;
constexpr int kBadLevel = 4;

}  // namespace

// The reconnect level counts only while connected, and the long outage only while reconnecting.
// Connected at level 1 gives a quiet Connected, level 3 a loud Unstable in the warning colour, and
// level 4 the same text in the bad colour.
ConnectionLook connectionLookFor(services::PageConnectionState state, int reconnectLevel, bool longOutage) {
    using S = services::PageConnectionState;
    using R = ConnectionLook::Role;
    switch (state) {
        case S::failed:
        case S::disconnected: return {QStringLiteral("Disconnected"), R::bad, true};
        case S::reconnecting:
            if (longOutage) return {QStringLiteral("Disconnected"), R::bad, true};
            return {QStringLiteral("Reconnecting"), R::warning, true};
        case S::connected:
            // The higher threshold has to be tested first, because a level of 4 also passes the
            // test for 2.
            if (reconnectLevel >= kBadLevel) return {QStringLiteral("Unstable"), R::bad, true};
            if (reconnectLevel >= kUnstableLevel) return {QStringLiteral("Unstable"), R::warning, true};
            return {QStringLiteral("Connected"), R::good, false};
        case S::connecting: return {QStringLiteral("Connecting"), R::warning, false};
        case S::idle: break;
    }
    return {QStringLiteral("Idle"), R::idle, false};
}

ConnectionIndicator::ConnectionIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("connectionIndicator"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setLook(connectionLookFor(services::PageConnectionState::idle, 0, false));
}

void ConnectionIndicator::setLook(const ConnectionLook& look) {
    // An equal look with text costs neither a layout nor a repaint.
    if (look == _look && !_look.text.isEmpty()) return;
    _look = look;
    setAccessibleName(look.text);
    updateGeometry();
    update();
}

QColor ConnectionIndicator::dotColor() const {
    const auto& status = ui::AppThemeLookup::of(const_cast<ConnectionIndicator*>(this)).status();
    switch (_look.role) {
        case ConnectionLook::Role::good: return status.ok;
        case ConnectionLook::Role::warning: return status.warn;
        case ConnectionLook::Role::bad: return status.bad;
        case ConnectionLook::Role::idle: break;
    }
    return status.idle;
}

QFont ConnectionIndicator::_textFont() const {
    if (_look.loud) return ui::textFont(ui::TextStyle::lead, font(), QFont::Bold);
    return ui::textFont(ui::TextStyle::caption, font(), QFont::Medium);
}

QSize ConnectionIndicator::sizeHint() const {
    const QFontMetrics metrics(_textFont());
    // Measured with the font that paintEvent draws with, so the hint fits the text. A quiet look
    // asks for 8 + 6 + the text's advance + 1, the last being a spare pixel.
    return {_dotSize() + kIndicatorGap + metrics.horizontalAdvance(_look.text) + 1,
            std::max(_dotSize(), metrics.height())};
}

// The text may be squeezed out completely, but the dot and the gap keep their room.
QSize ConnectionIndicator::minimumSizeHint() const { return {_dotSize() + kIndicatorGap, sizeHint().height()}; }

void ConnectionIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const int dot = _dotSize();
    const QRectF dotRect(0, (height() - dot) / 2.0, dot, dot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(dotRect);
    painter.setFont(_textFont());
    painter.setPen(_look.loud ? theme.surfaces().text : theme.surfaces().textMuted);
    // Below the width of dot and gap the difference turns negative, so it is held at zero.
    const QRect textRect(dot + kIndicatorGap, 0, std::max(0, width() - dot - kIndicatorGap), height());
    const QString shown = QFontMetrics(painter.font()).elidedText(_look.text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace corvane::screens
