#pragma once

// How a device lays its board out on screen. Stored by name.

#include <QDebug>
#include <QString>

#include <optional>

namespace corvane::models {

enum class LayoutPreset {
    classic,
    fourColumn,
    fiveColumn,
    twoColumn,
    stacked,
    rows,
    bigGrid,
    messageFirst,
    threeColumn,
    dynamicFlow,
};

inline constexpr LayoutPreset kAllLayoutPresets[] = {
    LayoutPreset::classic,     LayoutPreset::fourColumn,  LayoutPreset::fiveColumn, LayoutPreset::twoColumn,
    LayoutPreset::stacked,     LayoutPreset::rows,        LayoutPreset::bigGrid,    LayoutPreset::messageFirst,
    LayoutPreset::threeColumn, LayoutPreset::dynamicFlow,
};

QString layoutPresetName(LayoutPreset preset);
// The preset of exactly that name; none for any other text.
std::optional<LayoutPreset> layoutPresetByName(const QString& name);
// "LayoutPreset.classic" and so on, for diagnostics.
QDebug operator<<(QDebug debug, LayoutPreset preset);

// The fixed number of columns of a packing preset; the fallback (the board's
// number of sets) for the others.
int presetColumnCount(LayoutPreset preset, int fallback);

}  // namespace corvane::models
