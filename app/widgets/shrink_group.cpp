/*
 * Keeps the smallest reported size by scanning all entries and compares it before and after each
 * change, so listeners hear only of real moves.
 */
#include "widgets/shrink_group.h"

#include <algorithm>

namespace corvane::widgets {

void ShrinkGroup::report(QObject* member, int pixelSize) {
    if (!member) return;
    const std::optional<int> before = size();
    // Connected on the first report only, so repeated reports do not stack up handlers.
    if (!_sizes.contains(member)) {
        connect(member, &QObject::destroyed, this, [this, member] { remove(member); });
    }
    _sizes.insert(member, pixelSize);
    if (size() != before) emit changed();
}

void ShrinkGroup::remove(QObject* member) {
    const std::optional<int> before = size();
    if (_sizes.remove(member) == 0) return;
    disconnect(member, &QObject::destroyed, this, nullptr);
    if (size() != before) emit changed();
}

std::optional<int> ShrinkGroup::size() const {
    if (_sizes.isEmpty()) return std::nullopt;
    return *std::min_element(_sizes.cbegin(), _sizes.cend());
}

}  // namespace corvane::widgets
