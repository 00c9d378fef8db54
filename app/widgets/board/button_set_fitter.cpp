/*
 * Measures the labels of a set through the grid metrics functions and remembers the results by set
 * index, or by set index and font size. An entry is reused only while its labels and scaler match
 * the current ones; otherwise it is measured again and overwritten. The base font and the look are
 * not stored in the entries, so changing them has to drop the affected caches.
 */
#include "widgets/board/button_set_fitter.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::widgets {

namespace {

double saneScaler(double scaler) { return std::isfinite(scaler) && scaler > 0 ? std::clamp(scaler, 0.25, 10.0) : 1.0; }

}  // namespace

ButtonSetFitter::ButtonSetFitter(QFont base, double scaler, bool touchLook)
    : _base(std::move(base)), _scaler(saneScaler(scaler)), _touchLook(touchLook) {}

// No cache is cleared here: each entry carries its scaler and fails the next lookup when that
// differs.
void ButtonSetFitter::setScaler(double scaler) { _scaler = saneScaler(scaler); }

// Only this cache depends on the look, since its key holds no font size. Step entries have the
// size in their key, and the two width bounds use fixed sizes.
void ButtonSetFitter::setTouchLook(bool touchLook) {
    if (touchLook == _touchLook) return;
    _touchLook = touchLook;
    // The measuring font differs with the look.
    _gridMetricsCache.clear();
}

void ButtonSetFitter::setBaseFont(const QFont& base) {
    if (base == _base) return;
    _base = base;
    clear();
}

void ButtonSetFitter::clear() {
    _gridMetricsCache.clear();
    _stepMetrics.clear();
    _floorMetrics.clear();
    _preferredMetrics.clear();
}

GridMetrics ButtonSetFitter::_cachedMetrics(QHash<int, CachedMetrics>& cache, int setIndex, const QStringList& labels,
                                            int fontSize) {
    const size_t hash = labelsHashOf(labels);
    auto it = cache.find(setIndex);
    // The cheap hash comparison comes first, and the full label comparison runs only when it
    // matches.
    if (it != cache.end() && it->metrics.labelsHash == hash && it->metrics.scaler == _scaler && it->labels == labels)
        return it->metrics;
    ++_measurements;
    CachedMetrics entry{labels, _computeMetricsAt(labels, _scaler, fontSize, _base)};
    cache.insert(setIndex, entry);
    return entry.metrics;
}

GridMetrics ButtonSetFitter::metricsFor(int setIndex, const QStringList& labels) {
    return _cachedMetrics(_gridMetricsCache, setIndex, labels, _measureFontSize(_touchLook));
}

GridMetrics ButtonSetFitter::metricsAt(int setIndex, const QStringList& labels, int fontSize) {
    const size_t hash = labelsHashOf(labels);
    const std::pair key{setIndex, fontSize};
    auto it = _stepMetrics.find(key);
    if (it != _stepMetrics.end() && it->metrics.labelsHash == hash && it->metrics.scaler == _scaler &&
        it->labels == labels)
        return it->metrics;
    ++_measurements;
    CachedMetrics entry{labels, _computeMetricsAt(labels, _scaler, fontSize, _base)};
    _stepMetrics.insert(key, entry);
    return entry.metrics;
}

double ButtonSetFitter::_widthBound(QHash<int, FloorMetric>& cache, int setIndex, const QStringList& labels,
                                    int fontSize, bool widest) {
    // Without labels the narrowest bound would stay infinite.
    if (labels.isEmpty()) return 0;
    const size_t hash = labelsHashOf(labels);
    auto it = cache.find(setIndex);
    if (it != cache.end() && it->labelsHash == hash && it->scaler == _scaler && it->labels == labels) return it->value;
    ++_measurements;
    const QFontMetricsF metrics(_renderedLabelFont(_base, fontSize, _scaler));
    double bound = widest ? 0.0 : std::numeric_limits<double>::infinity();
    for (const auto& label : labels) {
        const double width = metrics.horizontalAdvance(label.left(kMaxMeasuredLabelLength));
        bound = widest ? std::max(bound, width) : std::min(bound, width);
    }
    // An advance of 80.2 gives 81 + 19 = 100.
    const double value = std::ceil(bound) + 19;
    cache.insert(setIndex, FloorMetric{hash, _scaler, labels, value});
    return value;
}

// The narrowest label at size 16 sets the floor, so longer labels in the set may need to wrap or
// elide at that width.
double ButtonSetFitter::floorFor(int setIndex, const QStringList& labels) {
    return _widthBound(_floorMetrics, setIndex, labels, 16, false);
}

// The widest label at size 22 sets the preferred width.
double ButtonSetFitter::preferredFor(int setIndex, const QStringList& labels) {
    return _widthBound(_preferredMetrics, setIndex, labels, 22, true);
}

}  // namespace corvane::widgets
