#pragma once

// The activity charts: geometry as pure functions (tested without painting),
// and the painters and controls that draw it.

#include "services/activity/activity_data.h"
#include "ui/theme/app_theme.h"

#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

namespace corvane::screens {

// A count bar's width: max(2, width × n / max(1, largest)).
double countBarWidth(qint64 n, qint64 largest, double width);

struct DayBar {
    QRectF rect;
    bool weekend = false;
};
struct ChartLabel {
    double centreX = 0;
    double top = 0;
    QString text;
    bool bold = false;
    friend bool operator==(const ChartLabel&, const ChartLabel&) = default;
};
struct DaysGeometry {
    double baseline = 0;
    QList<DayBar> bars;
    QList<ChartLabel> labels;  // the peak's number first when drawn, then the dates
};
DaysGeometry daysGeometry(const QList<services::ActivityDay>& days, QSizeF size);
// "Pages per day", or "Pages per day, highest <n> on <day>" naming the earliest peak.
QString daysAccessibleName(const QList<services::ActivityDay>& days);

struct HoursScale {
    qint64 top = 60;
    qint64 step = 60;
    qint64 steps = 1;
    qint64 scale() const { return step * steps; }
};
// Steps of 60, 120 or 300 s by the largest value; a step that would give more than
// 12 grid lines is widened in multiples of 300 s, so no statistic can flood the chart.
HoursScale hoursScale(const QList<services::ActivityHour>& hours);

struct HourDot {
    double x = 0;
    double medY = 0;
    std::optional<double> p90Y;
    bool slow = false;
};
struct HoursGeometry {
    double baseline = 0;
    QList<double> gridY;
    QList<ChartLabel> gridLabels;
    QList<HourDot> dots;
    QList<ChartLabel> hourLabels;
};
// `hours` holds only hours with a median.
HoursGeometry hoursGeometry(const QList<services::ActivityHour>& hours, std::optional<qint64> slowestMed, QSizeF size);

class DaysPainter {
public:
    DaysPainter(QList<services::ActivityDay> days, ui::AppTheme theme)
        : _days(std::move(days)), _theme(std::move(theme)) {}
    void paint(QPainter& painter, QSizeF size) const;

private:
    QList<services::ActivityDay> _days;
    ui::AppTheme _theme;
};

class HoursPainter {
public:
    HoursPainter(QList<services::ActivityHour> hours, std::optional<qint64> slowestMed, ui::AppTheme theme)
        : _hours(std::move(hours)), _slowestMed(slowestMed), _theme(std::move(theme)) {}
    void paint(QPainter& painter, QSizeF size) const;

private:
    QList<services::ActivityHour> _hours;
    std::optional<qint64> _slowestMed;
    ui::AppTheme _theme;
};

// Horizontal bars of counts with an optional median column; the first
// `highlight` bars in the highlight colour.
QWidget* makeCountBars(const QList<services::ActivityCount>& items, int highlight, bool medianColumn,
                       QWidget* parent = nullptr);
// Pages per day, 150 high.
QWidget* makeDaysChart(const QList<services::ActivityDay>& days, QWidget* parent = nullptr);
// Answer time by hour, 190 high; "No acknowledged pages yet." without medians.
QWidget* makeHoursChart(const QList<services::ActivityHour>& hours, std::optional<qint64> slowestMed,
                        QWidget* parent = nullptr);

}  // namespace corvane::screens
