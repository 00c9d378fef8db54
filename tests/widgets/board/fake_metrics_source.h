#pragma once

// Label widths given by the test instead of measured, so geometry can be
// checked to the pixel. Smaller measuring fonts scale the widths down.

#include "widgets/board/set_metrics_source.h"

#include <QHash>

namespace corvane::widgets::testing {

struct FakeSet {
    QList<double> natural;  // per label at the measuring font
    QList<double> twoLine;  // per label; the natural width when absent
    double floor = 0;
    double preferred = 0;
};

class FakeMetricsSource final : public SetMetricsSource {
public:
    QHash<int, FakeSet> sets;
    double scale = 1.0;
    bool touch = false;
    int stepDowns = 0;

    GridMetrics metricsFor(int setIndex, const QStringList& labels) override { return scaled(setIndex, labels, 1.0); }
    GridMetrics metricsAt(int setIndex, const QStringList& labels, int fontSize) override {
        ++stepDowns;
        return scaled(setIndex, labels, double(fontSize) / _measureFontSize(touch));
    }
    double floorFor(int setIndex, const QStringList&) override { return sets.value(setIndex).floor; }
    double preferredFor(int setIndex, const QStringList&) override { return sets.value(setIndex).preferred; }
    double scaler() const override { return scale; }
    bool touchLook() const override { return touch; }

private:
    GridMetrics scaled(int setIndex, const QStringList& labels, double factor) const {
        const FakeSet set = sets.value(setIndex);
        GridMetrics metrics;
        metrics.labelsHash = labelsHashOf(labels);
        metrics.scaler = scale;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const double natural = i < set.natural.size() ? set.natural[i] : 50.0;
            const double two = i < set.twoLine.size() ? set.twoLine[i] : natural;
            metrics.naturalWidths.append(natural * factor);
            metrics.twoLineWidths.append(two * factor);
        }
        return metrics;
    }
};

// n labels "L0".."Ln-1".
inline QStringList labelsOf(int n) {
    QStringList labels;
    for (int i = 0; i < n; ++i) labels.append(QStringLiteral("L%1").arg(i));
    return labels;
}

}  // namespace corvane::widgets::testing
