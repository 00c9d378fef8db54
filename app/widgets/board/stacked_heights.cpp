/*
 * Divides one column height between stacked sets without iterating: unusable numbers become 0,
 * then the totals pick an even split, a split by demand, or floors plus a share of what is left.
 */
#include "widgets/board/stacked_heights.h"

#include <algorithm>
#include <cmath>

namespace corvane::widgets {

namespace {

// Hostile entries (negative, not finite) count as 0.
double usableDemand(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

}  // namespace

QList<double> allocateStackedHeights(const QList<double>& demands, const QList<double>& floors, double available) {
    const qsizetype k = demands.size();
    if (k == 0) return {};
    if (!std::isfinite(available) || available <= 0) return QList<double>(k, 0.0);
    QList<double> d(k);
    double total = 0;
    for (qsizetype i = 0; i < k; ++i) total += d[i] = usableDemand(demands[i]);
    QList<double> out(k);
    if (total <= 0 || !std::isfinite(total)) {
        out.fill(available / k);
        return out;
    }
    const auto proportional = [&] {
        for (qsizetype i = 0; i < k; ++i) out[i] = d[i] * available / total;
        return out;
    };
    if (total <= available) return proportional();
    QList<double> f(k);
    double floorTotal = 0;
    // A missing floor counts as 0 and a floor above its demand is cut down to it, so no set has
    // negative slack.
    for (qsizetype i = 0; i < k; ++i)
        floorTotal += f[i] = std::clamp(usableDemand(i < floors.size() ? floors[i] : 0.0), 0.0, d[i]);
    if (floorTotal >= available || floorTotal <= 0) return proportional();
    double slackTotal = 0;
    for (qsizetype i = 0; i < k; ++i) slackTotal += std::max(d[i] - f[i], 0.0);
    const double spare = available - floorTotal;
    // Demands 300 and 100 with floors 100 and 50 in 200: the spare 50 goes by slack, 200 to 50,
    // giving 140 and 60.
    for (qsizetype i = 0; i < k; ++i)
        out[i] = slackTotal > 0 ? f[i] + std::max(d[i] - f[i], 0.0) * spare / slackTotal : f[i] + spare / k;
    return out;
}

}  // namespace corvane::widgets
