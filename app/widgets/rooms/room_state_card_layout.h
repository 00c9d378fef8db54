#pragma once

// Where each part of a room state card goes for a given size: a pure function,
// so hosts and tests can reason about the card without painting it.

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace corvane::widgets {

struct RoomStateCardMetrics {
    static constexpr double kPadding = 12;
    static constexpr double kRadius = 12;
    static constexpr double kNameHeight = 24;
    static constexpr double kNameGap = 4;
    static constexpr double kStateRowHeight = 20;
    static constexpr double kToneBarWidth = 4;
    static constexpr double kToneBarHeight = 15;
    static constexpr double kToneBarGap = 8;
    static constexpr double kLine3Height = 22;
    static constexpr double kCountHeight = 20;
    static constexpr double kCountIcon = 16;
    static constexpr double kLastSignalHeight = 50;  // divider, text and age
    static constexpr double kBarGap = 10;            // below the content when the height is not bounded
    static constexpr double kBarLabelHeight = 18;
    static constexpr double kBarLabelGap = 4;
    static constexpr double kBarHeight = 16;

    // The fixed heights the band and the setup preview give the card.
    static constexpr double kBandBarHeight = 164;
    static constexpr double kBandFillHeight = 128;
    static constexpr double kBandLastSignalExtra = 50;
};

struct RoomStateCardGeometry {
    QRectF card;
    QRectF name;
    QRectF toneBar;
    QRectF stateLabel;
    QRectF line3;
    QRectF countIcon;
    QRectF countText;
    std::optional<QRectF> divider;  // with the last-page block
    std::optional<QRectF> lastText;
    std::optional<QRectF> lastAge;
    std::optional<QRectF> barLabel;  // with the timer bar
    std::optional<QRectF> barTrack;
};

// The height of the content alone, with padding (the height of a card that is
// given only a width).
double roomStateCardNaturalHeight(bool lastSignal, bool timerBar);
// The height the band gives a card.
double roomStateCardBandHeight(bool timerFill, bool lastSignal);
// The timer bar sits at the card's foot, never closer than the bar gap to the content.
RoomStateCardGeometry roomStateCardGeometry(QSizeF size, bool lastSignal, bool timerBar);
// The running part of the bar's track.
QRectF runningPart(const QRectF& track, double fraction);
// The fill style's rising part of the card.
QRectF fillPart(const QRectF& card, double fraction);

}  // namespace corvane::widgets
