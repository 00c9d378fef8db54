#pragma once

// Where the board engine gets a set's label measurements and width bounds, so
// that geometry can be computed (and tested) apart from text measurement.

#include "widgets/board/grid_metrics.h"

#include <QStringList>

namespace corvane::widgets {

class SetMetricsSource {
public:
    virtual ~SetMetricsSource() = default;

    // The set's measurements at the measuring font.
    virtual GridMetrics metricsFor(int setIndex, const QStringList& labels) = 0;
    // The set's measurements at a smaller measuring font (the step-down).
    virtual GridMetrics metricsAt(int setIndex, const QStringList& labels, int fontSize) = 0;
    // The narrowest and the preferred column width of the set; 0 without labels.
    virtual double floorFor(int setIndex, const QStringList& labels) = 0;
    virtual double preferredFor(int setIndex, const QStringList& labels) = 0;

    virtual double scaler() const = 0;
    virtual bool touchLook() const = 0;
};

}  // namespace corvane::widgets
