#pragma once

// A board button with no sound of its own, as the board tests build their columns.

#include "models/layout/layout_item.h"

#include <QString>

namespace corvane::testing {

inline models::LayoutItem boardButton(const QString& value, qint64 order = 0, const QString& tag = {}) {
    return models::LayoutItem(value, order, QStringLiteral("none"), tag);
}

}  // namespace corvane::testing
