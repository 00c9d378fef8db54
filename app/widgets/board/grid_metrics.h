#pragma once

// Measuring a board column's labels: each label's width on one line and the
// narrowest width at which it fits in two lines.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace corvane::widgets {

// One set's label measurements, valid for one label list and one text scaler.
struct GridMetrics {
    size_t labelsHash = 0;
    double scaler = 1.0;
    QList<double> naturalWidths;
    QList<double> twoLineWidths;
};

struct LabelWidths {
    double twoLine = 0;
    double natural = 0;
};

// Longer labels are measured by their first characters only: a button elides
// them anyway, and measuring a huge text would freeze the window.
inline constexpr int kMaxMeasuredLabelLength = 256;

// The combined hash of a label list.
size_t labelsHashOf(const QStringList& labels);

// The measuring font for labels: the base font at `pixelSize` × `scaler`, semi-bold.
QFont _renderedLabelFont(const QFont& base, double pixelSize, double scaler);

// (two-line width, natural width) of a label in that font.
LabelWidths _measureLabel(const QString& label, const QFont& font);

// Every label measured with the measuring font of `fontSize`.
GridMetrics _computeMetricsAt(const QStringList& labels, double scaler, int fontSize, const QFont& base);

// The measuring font size and the smallest one it steps down to.
int _measureFontSize(bool touchLook);
int _measureFontFloor(bool touchLook);

}  // namespace corvane::widgets
