/*
 * Turns paging activity into three pictures: bars per day, answer times by hour, and horizontal
 * count bars. The geometry functions work out bars, dots and labels from the data and a size
 * without touching a painter, and the two painter classes recompute that geometry in their paint
 * call and draw it. The make functions wrap the drawing in a PaintedChart whose callback holds its
 * own copy of the data and looks up the theme while painting. Geometry and painting share fixed
 * margins, such as the 40 pixels left of the hours plot, so these must change together.
 */
#include "screens/activity/activity_charts.h"

#include "services/activity/activity_formatters.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"
#include "widgets/charts/painted_chart.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corvane::screens {
namespace {

// More grid lines than this turn the hours chart into a solid block.
constexpr qint64 kMaxGridLines = 12;
// Fixed English names, independent of the system locale; indexed by month minus one, which is in
// range only for a valid date.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The date only when the activity client's reader would accept it.
std::optional<QDate> parsedDay(const QString& day) {
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return std::nullopt;
    return date;
}

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// Centres the text on centreX and treats top as the upper edge of the text. drawText wants the
// text baseline instead, hence the added ascent.
void drawLabel(QPainter& painter, const ChartLabel& label, const QColor& colour) {
    const QFont font = ui::textFont(ui::TextStyle::caption, painter.font(), label.bold ? QFont::Bold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(label.text);
    painter.drawText(QPointF(label.centreX - width / 2, label.top + metrics.ascent()), label.text);
}

// Pads the seconds to two digits but leaves the minutes bare, so 125 gives 2:05 and 3600 gives
// 60:00.
QString minutesSeconds(qint64 seconds) {
    return QString::number(seconds / 60) + QLatin1Char(':') +
           QString::number(seconds % 60).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

// Scales n against the largest count, with a floor of 2 pixels so that a zero count still shows a
// sliver. With n 5, largest 20 and width 200 the bar is 50 wide. A largest of 0 is raised to 1 to
// avoid dividing by zero.
double countBarWidth(qint64 n, qint64 largest, double width) {
    const double full = double(std::max<qint64>(1, largest));
    return std::max(2.0, width * double(n) / full);
}

// Lays out one bar per day in equal slots, the count over the tallest bar, and date labels under
// the baseline. Bars and days share an index, which the label steps rely on. At height 150 the
// baseline is at 128, leaving 22 pixels below for dates; an empty list returns just that baseline.
DaysGeometry daysGeometry(const QList<services::ActivityDay>& days, QSizeF size) {
    DaysGeometry g;
    g.baseline = size.height() - 22;
    if (days.isEmpty()) return g;
    qint64 full = 0;
    int peak = 0;
    // The strict comparison keeps the first of several equal peaks, and full stays 0 when no day
    // has a page.
    for (int i = 0; i < days.size(); ++i)
        if (days[i].n > full) {
            full = days[i].n;
            peak = i;
        }
    const double slot = size.width() / days.size();
    // The bar takes 72 percent of its slot and is centred in it: 30 days over 600 pixels give
    // slots of 20, bars of 14.4 and a gap of 2.8 on either side. The 1.5 minimum keeps bars
    // visible when the list is very long.
    const double barWidth = std::max(1.5, 0.72 * slot);
    const bool longList = days.size() > 31;
    for (int i = 0; i < days.size(); ++i) {
        // The 18 pixels kept free above the tallest bar hold its label, which starts 15 above the
        // bar. At height 150 the peak is 110 high and its label begins at 3. Raising full to 1
        // makes all-zero days come out flat instead of dividing by zero.
        const double height = double(days[i].n) / double(std::max<qint64>(full, 1)) * (g.baseline - 18);
        const double x = i * slot + (slot - barWidth) / 2;
        const int weekday = days[i].weekday();
        g.bars.append({QRectF(x, g.baseline - height, barWidth, height), weekday == 6 || weekday == 7});
    }
    if (full > 0) {
        const QRectF& top = g.bars[peak].rect;
        g.labels.append({top.center().x(), top.top() - 15, QString::number(full), true});
    }
    // Up to 31 days, Mondays are labelled with month and day; beyond that only the first of a
    // month gets its name, so labels do not crowd. A day whose text does not parse keeps its bar
    // but gets no label.
    for (int i = 0; i < days.size(); ++i) {
        const std::optional<QDate> date = parsedDay(days[i].day);
        if (!date) continue;
        const double centre = g.bars[i].rect.center().x();
        const QString month = QString::fromLatin1(kMonths[date->month() - 1]);
        if (longList && date->day() == 1)
            g.labels.append({centre, g.baseline + 5, month, false});
        else if (!longList && date->dayOfWeek() == 1)
            g.labels.append({centre, g.baseline + 5, month + QLatin1Char(' ') + QString::number(date->day()), false});
    }
    return g;
}

// Picks the first of equal peaks, as daysGeometry does, so the spoken day matches the one labelled
// in the chart.
QString daysAccessibleName(const QList<services::ActivityDay>& days) {
    if (days.isEmpty()) return QStringLiteral("Pages per day");
    int peak = 0;
    for (int i = 1; i < days.size(); ++i)
        if (days[i].n > days[peak].n) peak = i;
    return QStringLiteral("Pages per day, highest ") + QString::number(days[peak].n) + QStringLiteral(" on ") +
           services::dayLabel(days[peak].day);
}

// Chooses the grid spacing in seconds and the number of lines needed to reach the largest value.
// An hour counts with its p90 when it has one, otherwise with its median, and the range is at
// least 60. A top of 250 gives a step of 120 and, rounded up, 3 steps.
HoursScale hoursScale(const QList<services::ActivityHour>& hours) {
    HoursScale s;
    qint64 top = 60;
    for (const services::ActivityHour& h : hours) top = std::max(top, h.p90 ? *h.p90 : h.med.value_or(0));
    s.top = top;
    s.step = top > 600 ? 300 : top > 240 ? 120 : 60;
    s.steps = (top + s.step - 1) / s.step;
    // With a step of 300 this happens once top exceeds 3600. The step is then rounded up to a
    // multiple of 300 that fits the limit: a top of 4000 would need 14 lines, so perLine becomes
    // 334, the step 600 and the count 7.
    if (s.steps > kMaxGridLines) {
        const qint64 perLine = (top + kMaxGridLines - 1) / kMaxGridLines;
        s.step = (perLine + 299) / 300 * 300;
        s.steps = (top + s.step - 1) / s.step;
    }
    return s;
}

// Maps seconds to heights and hours to columns. At height 190 the baseline is 164 and the full
// scale reaches up to 10, so larger values have smaller y. Without hours only the baseline is set,
// which also keeps the span below from being computed from its starting values.
HoursGeometry hoursGeometry(const QList<services::ActivityHour>& hours, std::optional<qint64> slowestMed, QSizeF size) {
    HoursGeometry g;
    const double y0 = size.height() - 26;
    const double ph = y0 - 10;
    g.baseline = y0;
    if (hours.isEmpty()) return g;
    const HoursScale s = hoursScale(hours);
    const auto yOf = [&](double v) { return y0 - v / double(s.scale()) * ph; };
    for (qint64 k = 1; k <= s.steps; ++k) {
        const double y = yOf(double(k * s.step));
        g.gridY.append(y);
        g.gridLabels.append({22, y - 7, minutesSeconds(k * s.step), false});
    }
    // The starting values are the opposite ends of the day, so the first entry replaces them. The
    // axis then covers only the hours between the earliest and latest entry, and the input need
    // not be sorted.
    int first = 23;
    int last = 0;
    for (const auto& h : hours) {
        first = std::min(first, h.h);
        last = std::max(last, h.h);
    }
    const int span = last - first + 1;
    // The 40 pixels on the left belong to the grid labels. Hours 8 to 17 at width 640 give a span
    // of 10 and slots of 60, so hour 8 sits at x 70.
    const double slot = (size.width() - 40) / span;
    for (const auto& h : hours) {
        const double x = (h.h - first) * slot + 40 + slot / 2;
        HourDot dot;
        dot.x = x;
        dot.medY = yOf(double(h.med.value_or(0)));
        if (h.p90) dot.p90Y = yOf(double(*h.p90));
        // Medians within 5 percent of the slowest are marked too: with a slowest of 200,
        // everything from 190 up. Without a slowest median no dot is marked.
        dot.slow = slowestMed && double(h.med.value_or(0)) >= 0.95 * double(*slowestMed);
        g.dots.append(dot);
        // Labels every second hour, or every third when the span exceeds 12, counted from the
        // first hour: 8 to 21 can label 8, 11, 14, 17 and 20. An hour without an entry gets no
        // label even when its turn comes.
        if ((h.h - first) % (span > 12 ? 3 : 2) == 0) g.hourLabels.append({x, y0 + 7, services::hourLabel(h.h), false});
    }
    return g;
}

void DaysPainter::paint(QPainter& painter, QSizeF size) const {
    if (_days.isEmpty()) return;
    const DaysGeometry g = daysGeometry(_days, size);
    painter.setPen(QPen(_theme.card().border, 1));
    painter.drawLine(QPointF(0, g.baseline), QPointF(size.width(), g.baseline));
    painter.setPen(Qt::NoPen);
    for (const DayBar& bar : g.bars) {
        painter.setBrush(bar.weekend ? withAlpha(_theme.surfaces().textMuted, 0.45)
                                     : withAlpha(_theme.status().highlight, 0.9));
        QPainterPath path;
        // Rounded top, square bottom: the union of the rounded bar and its lower half.
        path.setFillRule(Qt::WindingFill);
        const QRectF r = bar.rect;
        // Limiting the radius to half the shorter side keeps low or narrow bars from being rounded
        // beyond their own size; a flat bar gets radius 0.
        const double radius = std::min(2.0, std::min(r.width(), r.height()) / 2);
        path.addRoundedRect(r, radius, radius);
        path.addRect(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2));
        painter.drawPath(path.simplified());
    }
    for (const ChartLabel& label : g.labels)
        drawLabel(painter, label, label.bold ? _theme.surfaces().text : _theme.surfaces().textMuted);
}

void HoursPainter::paint(QPainter& painter, QSizeF size) const {
    const HoursGeometry g = hoursGeometry(_hours, _slowestMed, size);
    const QColor line = _theme.card().border;
    const QColor muted = _theme.surfaces().textMuted;
    const QColor highlight = _theme.status().highlight;
    // hoursGeometry appends a line and its label together, so one index serves both lists.
    for (int i = 0; i < g.gridY.size(); ++i) {
        painter.setPen(QPen(line, 1));
        painter.drawLine(QPointF(40, g.gridY[i]), QPointF(size.width(), g.gridY[i]));
        drawLabel(painter, g.gridLabels[i], muted);
    }
    painter.setPen(QPen(line, 1));
    painter.drawLine(QPointF(40, g.baseline), QPointF(size.width(), g.baseline));
    for (const HourDot& dot : g.dots) {
        const QColor colour = dot.slow ? highlight : muted;
        // The stem from median to p90 is drawn before the dot, so the dot covers its lower end.
        // The pen must be cleared afterwards or the dot would get an outline.
        if (dot.p90Y) {
            painter.setPen(QPen(dot.slow ? colour : withAlpha(colour, 0.6), 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(dot.x, dot.medY), QPointF(dot.x, *dot.p90Y));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(dot.x, dot.medY), 5, 5);
    }
    for (const ChartLabel& label : g.hourLabels) drawLabel(painter, label, muted);
}

// Builds one grid row per item in the order given: label, bar, count and, if asked for, the
// median. The first highlight rows are lit, so the caller's order decides which ones stand out.
QWidget* makeCountBars(const QList<services::ActivityCount>& items, int highlight, bool medianColumn, QWidget* parent) {
    if (items.isEmpty()) {
        auto* none = widgets::adminLabel(QStringLiteral("None yet."), ui::TextStyle::meta, QFont::Normal, parent, false,
                                         widgets::mutedText);
        none->setObjectName(QStringLiteral("bars-none"));
        return none;
    }
    qint64 largest = 1;
    for (const auto& item : items) largest = std::max(largest, item.n);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("count-bars"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 110);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < items.size(); ++i) {
        const services::ActivityCount item = items[i];
        auto* label = widgets::adminLabel(QString(), ui::TextStyle::row, QFont::Normal, box);
        // The fixed width matches the elision width, so the bars of all rows start at the same x;
        // the tooltip keeps the full text.
        label->setFixedWidth(110);
        label->setText(label->fontMetrics().elidedText(item.label, Qt::ElideRight, 110));
        label->setToolTip(item.label);
        grid->addWidget(label, i, 0);
        auto* bar = new widgets::PaintedChart(QStringLiteral("bar-") + QString::number(i), item.label, 12, box);
        const bool lit = i < highlight;
        // The callback runs after this function has returned, so item, largest and lit are
        // captured by value.
        bar->setPaint([bar, item, largest, lit](QPainter& painter, QSizeF size) {
            const ui::AppTheme theme = ui::AppThemeLookup::of(bar);
            const double w = countBarWidth(item.n, largest, size.width());
            QPainterPath path;
            // Rounded right end, square left: the union of the rounded bar and its left half.
            path.setFillRule(Qt::WindingFill);
            const QRectF r(0, 0, w, 12);
            path.addRoundedRect(r, std::min(3.0, w / 2), 3);
            // The square half reaches half a pixel past the middle to overlap the rounded part,
            // but never beyond the bar: at the minimum width of 2 it covers 1.5.
            path.addRect(QRectF(0, 0, std::min(w, w / 2 + 0.5), 12));
            painter.fillPath(path.simplified(), lit ? withAlpha(theme.status().highlight, 0.9)
                                                    : withAlpha(theme.surfaces().textMuted, 0.45));
        });
        bar->setProperty("barHighlighted", lit);
        grid->addWidget(bar, i, 1, Qt::AlignVCenter);
        auto* count = widgets::adminLabel(services::thousands(item.n), ui::TextStyle::meta, QFont::Normal, box, false,
                                          widgets::secondaryText);
        count->setFixedWidth(44);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(count, i, 2);
        if (medianColumn) {
            auto* med = widgets::adminLabel(item.med ? minutesSeconds(*item.med) : QString(), ui::TextStyle::meta,
                                            QFont::Normal, box, false, widgets::mutedText);
            med->setFixedWidth(44);
            med->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(med, i, 3);
        }
    }
    return box;
}

QWidget* makeDaysChart(const QList<services::ActivityDay>& days, QWidget* parent) {
    auto* chart = new widgets::PaintedChart(QStringLiteral("days-chart"), daysAccessibleName(days), 150, parent);
    chart->setPaint([chart, days](QPainter& painter, QSizeF size) {
        DaysPainter(days, ui::AppThemeLookup::of(chart)).paint(painter, size);
    });
    return chart;
}

// Drops hours without a median before charting, so they neither draw a dot at zero nor widen the
// hour axis. If none remain, a text of the same 190 height takes the chart's place.
QWidget* makeHoursChart(const QList<services::ActivityHour>& hours, std::optional<qint64> slowestMed, QWidget* parent) {
    QList<services::ActivityHour> withMedian;
    for (const auto& h : hours)
        if (h.med) withMedian.append(h);
    if (withMedian.isEmpty()) {
        auto* none = widgets::adminLabel(QStringLiteral("No acknowledged pages yet."), ui::TextStyle::meta,
                                         QFont::Normal, parent, false, widgets::mutedText);
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(190);
        return none;
    }
    auto* chart = new widgets::PaintedChart(QStringLiteral("hours-chart"), QStringLiteral("Median answer time by hour"),
                                            190, parent);
    chart->setPaint([chart, withMedian, slowestMed](QPainter& painter, QSizeF size) {
        HoursPainter(withMedian, slowestMed, ui::AppThemeLookup::of(chart)).paint(painter, size);
    });
    return chart;
}

}  // namespace corvane::screens
