#pragma once

// The two charts of the network health screen: reconnect drops over the last
// hour and what the retained diagnostic lines are about. Geometry is pure so
// tests check it without painting.

#include "ui/theme/app_theme.h"

#include <QList>
#include <QPainter>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>

namespace corvane::screens {

struct EpisodeBar {
    QRectF rect;
    bool alert = false;  // at least half the peak, with a peak above 1
};

// One bar per non-empty counter, over a baseline 16 px above the bottom.
QList<EpisodeBar> episodeBars(const std::array<int, 12>& counts, QSizeF size);

class EpisodeBarsPainter {
public:
    EpisodeBarsPainter(std::array<int, 12> counts, ui::AppTheme theme) : _counts(counts), _theme(std::move(theme)) {}

    void paint(QPainter& painter, QSizeF size) const;
    // Repaint only when a counter changed.
    bool shouldRepaint(const EpisodeBarsPainter& old) const { return old._counts != _counts; }

private:
    std::array<int, 12> _counts;
    ui::AppTheme _theme;
};

// The width of a category bar: the largest count fills max(10, W - 184).
double categoryBarWidth(int count, int largest, double width);

class CategoryBarsPainter {
public:
    CategoryBarsPainter(QList<QPair<QString, int>> counts, ui::AppTheme theme)
        : _counts(std::move(counts)), _theme(std::move(theme)) {}

    void paint(QPainter& painter, QSizeF size) const;
    bool shouldRepaint(const CategoryBarsPainter& old) const { return old._counts != _counts; }

private:
    QList<QPair<QString, int>> _counts;
    ui::AppTheme _theme;
};

}  // namespace corvane::screens
