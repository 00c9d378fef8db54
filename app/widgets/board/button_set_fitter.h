#pragma once

// The board's label measurements and column width bounds, cached per set and
// reused while the set's labels and the text scaler stay the same.

#include "widgets/board/grid_metrics.h"
#include "widgets/board/set_metrics_source.h"

#include <QFont>
#include <QHash>
#include <QStringList>

#include <utility>

namespace corvane::widgets {

// One set's width bound.
struct FloorMetric {
    size_t labelsHash = 0;
    double scaler = 1.0;
    QStringList labels;  // kept so that a hash collision never reuses a wrong entry
    double value = 0;
};

class ButtonSetFitter final : public SetMetricsSource {
public:
    explicit ButtonSetFitter(QFont base, double scaler = 1.0, bool touchLook = false);

    // A new text scaler or look: entries are measured again as they are asked for.
    void setScaler(double scaler);
    void setTouchLook(bool touchLook);
    // A new base font invalidates everything.
    void setBaseFont(const QFont& base);

    GridMetrics metricsFor(int setIndex, const QStringList& labels) override;
    GridMetrics metricsAt(int setIndex, const QStringList& labels, int fontSize) override;
    double floorFor(int setIndex, const QStringList& labels) override;
    double preferredFor(int setIndex, const QStringList& labels) override;
    double scaler() const override { return _scaler; }
    bool touchLook() const override { return _touchLook; }

    // How many label lists were measured (cache misses), for tests and benchmarks.
    int measurements() const { return _measurements; }
    void clear();

private:
    struct CachedMetrics {
        QStringList labels;
        GridMetrics metrics;
    };

    GridMetrics _cachedMetrics(QHash<int, CachedMetrics>& cache, int setIndex, const QStringList& labels, int fontSize);
    double _widthBound(QHash<int, FloorMetric>& cache, int setIndex, const QStringList& labels, int fontSize,
                       bool widest);

    QFont _base;
    double _scaler;
    bool _touchLook;
    int _measurements = 0;
    QHash<int, CachedMetrics> _gridMetricsCache;
    // Step-down measurements, keyed by set index and font size.
    QHash<std::pair<int, int>, CachedMetrics> _stepMetrics;
    QHash<int, FloorMetric> _floorMetrics;
    QHash<int, FloorMetric> _preferredMetrics;
};

}  // namespace corvane::widgets
