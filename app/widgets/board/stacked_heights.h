#pragma once

#include <QList>

namespace corvane::widgets {

// The heights of sets stacked in one screen column sharing `available`: in
// proportion to their demands when they fit; otherwise each keeps at least its
// floor and the rest goes by slack; floors that do not fit share proportionally.
QList<double> allocateStackedHeights(const QList<double>& demands, const QList<double>& floors, double available);

}  // namespace corvane::widgets
