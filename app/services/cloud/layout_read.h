#pragma once

// A layout read that tells a failed read from a missing layout: callers that may
// write after reading must never take "could not read" for "there is none".

#include "models/layout/layout.h"

#include <optional>

namespace corvane::services {

struct LayoutRead {
    // The backend answered (a layout, or that there is none).
    bool reached = false;
    std::optional<models::Layout> layout;

    static LayoutRead unreached() { return {}; }
    static LayoutRead none() { return {true, std::nullopt}; }
    static LayoutRead of(models::Layout layout) { return {true, std::move(layout)}; }
};

}  // namespace corvane::services
