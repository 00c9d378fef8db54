/*
 * Stacks the parts of a card from top to bottom with a running y that starts inside the padding,
 * and sets the optional rectangles only when their flag asks for them. The natural height adds up
 * the same constants in a separate sum, so a row added to one must be added to the other. The last
 * two functions cut a share out of a finished rectangle.
 */
#include "widgets/rooms/room_state_card_layout.h"

#include <algorithm>

namespace corvane::widgets {

using M = RoomStateCardMetrics;

namespace {

constexpr double kContentHeight = M::kNameHeight + M::kNameGap + M::kStateRowHeight + M::kLine3Height + M::kCountHeight;
constexpr double kBarBlock = M::kBarLabelHeight + M::kBarLabelGap + M::kBarHeight;

}  // namespace

// With neither block this is 114: 24 of padding and 90 of content. The last-signal block adds 50
// and the timer bar 48, so both together give 212.
double roomStateCardNaturalHeight(bool lastSignal, bool timerBar) {
    return M::kPadding * 2 + kContentHeight + (lastSignal ? M::kLastSignalHeight : 0.0) +
           (timerBar ? M::kBarGap + kBarBlock : 0.0);
}

double roomStateCardBandHeight(bool timerFill, bool lastSignal) {
    return (timerFill ? M::kBandFillHeight : M::kBandBarHeight) + (lastSignal ? M::kBandLastSignalExtra : 0.0);
}

RoomStateCardGeometry roomStateCardGeometry(QSizeF size, bool lastSignal, bool timerBar) {
    RoomStateCardGeometry g;
    const double w = std::max(0.0, size.width());
    const double h = std::max(0.0, size.height());
    g.card = QRectF(0, 0, w, h);
    const double left = M::kPadding;
    const double inner = std::max(0.0, w - 2 * M::kPadding);
    double y = M::kPadding;
    g.name = QRectF(left, y, inner, M::kNameHeight);
    y += M::kNameHeight + M::kNameGap;
    g.toneBar = QRectF(left, y + (M::kStateRowHeight - M::kToneBarHeight) / 2, M::kToneBarWidth, M::kToneBarHeight);
    const double labelLeft = left + M::kToneBarWidth + M::kToneBarGap;
    g.stateLabel = QRectF(labelLeft, y, std::max(0.0, left + inner - labelLeft), M::kStateRowHeight);
    y += M::kStateRowHeight;
    g.line3 = QRectF(left, y, inner, M::kLine3Height);
    y += M::kLine3Height;
    g.countIcon = QRectF(left, y + (M::kCountHeight - M::kCountIcon) / 2, M::kCountIcon, M::kCountIcon);
    const double countLeft = left + M::kCountIcon + 6;
    g.countText = QRectF(countLeft, y, std::max(0.0, left + inner - countLeft), M::kCountHeight);
    y += M::kCountHeight;
    if (lastSignal) {
        // These offsets have to fit kLastSignalHeight: the age line ends at 33 + 17 = 50, exactly
        // where y moves on to.
        g.divider = QRectF(left, y + 8, inner, 1);
        g.lastText = QRectF(left, y + 15, inner, 18);
        g.lastAge = QRectF(left, y + 33, inner, 17);
        y += M::kLastSignalHeight;
    }
    if (timerBar) {
        const double foot = h - M::kPadding;
        // At height 164 without the last-signal block the content ends at 102 and the foot is 152,
        // so the bar block starts at max(112, 114) = 114. On a shorter card the gap of 10 wins
        // over the foot.
        const double top = std::max(y + M::kBarGap, foot - kBarBlock);
        g.barLabel = QRectF(left, top, inner, M::kBarLabelHeight);
        g.barTrack = QRectF(left, top + M::kBarLabelHeight + M::kBarLabelGap, inner, M::kBarHeight);
    }
    return g;
}

QRectF runningPart(const QRectF& track, double fraction) {
    const double f = std::clamp(fraction, 0.0, 1.0);
    return QRectF(track.left(), track.top(), track.width() * f, track.height());
}

QRectF fillPart(const QRectF& card, double fraction) {
    const double f = std::clamp(fraction, 0.0, 1.0);
    // Measured up from the bottom edge: a quarter of a card 128 high is 32, so the part starts at
    // 96.
    const double height = card.height() * f;
    return QRectF(card.left(), card.bottom() - height, card.width(), height);
}

}  // namespace corvane::widgets
