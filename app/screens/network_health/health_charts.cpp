/*
 * Works out the bar geometry of the two health charts and paints them in the theme's colours. Both
 * painters scale their bars against the largest count and draw a sentence instead of bars when
 * there is nothing to show. EpisodeBarsPainter takes its rectangles from episodeBars, and each
 * computes the baseline itself, so the two formulas must stay equal. CategoryBarsPainter places
 * its rows itself and asks categoryBarWidth only for the length.
 */
#include "screens/network_health/health_charts.h"

#include "ui/theme/text_styles.h"

#include <algorithm>

namespace corvane::screens {
namespace {

// The chart line between the bars and their labels.
QColor chartLine(const ui::AppTheme& theme) { return theme.surfaces().divider; }

// QPainter places text by its baseline, so the ascent is added to turn a top left corner into that
// point. The font and pen stay set on the painter afterwards, so a caller that draws shapes next
// has to set the pen again.
void drawText(QPainter& painter, QPointF topLeft, const QString& text, const QColor& colour, ui::TextStyle style) {
    const QFont font = ui::textFont(style, painter.font(), painter.font().weight());
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetricsF metrics(font);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

}  // namespace

QList<EpisodeBar> episodeBars(const std::array<int, 12>& counts, QSizeF size) {
    const double y0 = std::max(0.0, size.height() - 16);
    const int peak = *std::max_element(counts.begin(), counts.end());
    QList<EpisodeBar> bars;
    if (peak <= 0) return bars;
    const double slot = size.width() / 12;
    const double barWidth = std::max(2.0, 0.7 * slot);
    for (int i = 0; i < 12; ++i) {
        const int c = counts[std::size_t(i)];
        if (c <= 0) continue;
        // With a peak of 4 and a height of 120, y0 is 104 and a count of 2 becomes 2 / 4 * 102 =
        // 51 px. The 2 px taken off stay free above the tallest bar, and the cast keeps the
        // division from truncating to 0.
        const double height = double(c) / peak * (y0 - 2);
        const double x = i * slot + (slot - barWidth) / 2;
        // Doubling the count avoids rounding an odd peak: with a peak of 5, a count of 3 is an
        // alert and 2 is not.
        bars.append({QRectF(x, y0 - height, barWidth, height), peak > 1 && c * 2 >= peak});
    }
    return bars;
}

void EpisodeBarsPainter::paint(QPainter& painter, QSizeF size) const {
    const double w = size.width();
    const double y0 = std::max(0.0, size.height() - 16);
    painter.setPen(QPen(chartLine(_theme), 1));
    painter.drawLine(QPointF(0, y0), QPointF(w, y0));
    const int peak = *std::max_element(_counts.begin(), _counts.end());
    const QColor muted = _theme.surfaces().textMuted;
    if (peak <= 0) {
        drawText(painter, {0, y0 + 2}, QStringLiteral("No drops in the last hour"), muted, ui::TextStyle::caption);
        return;
    }
    painter.setPen(Qt::NoPen);
    for (const EpisodeBar& bar : episodeBars(_counts, size)) {
        painter.setBrush(bar.alert ? _theme.status().bad : _theme.status().caution);
        painter.drawRect(bar.rect);
    }
    drawText(painter, {0, y0 + 2}, QStringLiteral("60 min ago"), muted, ui::TextStyle::caption);
    drawText(painter, {w / 2 - 20, y0 + 2}, QStringLiteral("peak ") + QString::number(peak), muted,
             ui::TextStyle::caption);
    drawText(painter, {w - 24, y0 + 2}, QStringLiteral("now"), muted, ui::TextStyle::caption);
}

// 150 px are kept for the names on the left and 34 px for the number after the bar. At a width of
// 484 that leaves 300, so 5 out of a largest 20 gives 75 px. Small counts still get 2 px to stay
// visible.
double categoryBarWidth(int count, int largest, double width) {
    const double space = std::max(10.0, width - 150 - 34);
    if (largest <= 0) return 2;
    return std::max(2.0, double(count) / largest * space);
}

void CategoryBarsPainter::paint(QPainter& painter, QSizeF size) const {
    int total = 0;
    int largest = 0;
    for (const auto& count : _counts) {
        total += count.second;
        largest = std::max(largest, count.second);
    }
    const QColor muted = _theme.surfaces().textMuted;
    if (total == 0) {
        drawText(painter, {0, 0}, QStringLiteral("No diagnostic lines retained yet"), muted, ui::TextStyle::small);
        return;
    }
    // The divisor matches the seven categories; a longer list would run past the bottom edge.
    const double rowHeight = size.height() / 7;
    for (int i = 0; i < _counts.size(); ++i) {
        const auto& [name, count] = _counts[i];
        const double cy = rowHeight * i + rowHeight / 2;
        drawText(painter, {0, cy - 7}, name, _theme.surfaces().textSecondary, ui::TextStyle::caption);
        if (count < 1) {
            drawText(painter, {150, cy - 7}, QStringLiteral("0"), chartLine(_theme), ui::TextStyle::caption);
            continue;
        }
        const double barWidth = categoryBarWidth(count, largest, size.width());
        // Cleared in each row, since the label drawn just before leaves a pen that would outline
        // the bar.
        painter.setPen(Qt::NoPen);
        painter.setBrush(name == QLatin1String("Failures") ? _theme.status().bad : _theme.status().accent);
        painter.drawRect(QRectF(150, cy - 5, barWidth, 10));
        drawText(painter, {150 + barWidth + 4, cy - 7}, QString::number(count), muted, ui::TextStyle::caption);
    }
}

}  // namespace corvane::screens
