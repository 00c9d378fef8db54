/*
 * Translates presets to and from their names and tells how many columns they pack into. Lookup by
 * name compares against layoutPresetName for each entry of kAllLayoutPresets, so a new preset must
 * be added to both to be found again.
 */
#include "models/board/layout_preset.h"

namespace corvane::models {

QString layoutPresetName(LayoutPreset preset) {
    switch (preset) {
        case LayoutPreset::classic: return QStringLiteral("classic");
        case LayoutPreset::fourColumn: return QStringLiteral("fourColumn");
        case LayoutPreset::fiveColumn: return QStringLiteral("fiveColumn");
        case LayoutPreset::twoColumn: return QStringLiteral("twoColumn");
        case LayoutPreset::stacked: return QStringLiteral("stacked");
        case LayoutPreset::rows: return QStringLiteral("rows");
        case LayoutPreset::bigGrid: return QStringLiteral("bigGrid");
        case LayoutPreset::messageFirst: return QStringLiteral("messageFirst");
        case LayoutPreset::threeColumn: return QStringLiteral("threeColumn");
        case LayoutPreset::dynamicFlow: return QStringLiteral("dynamicFlow");
    }
    // Reached only by a value that is none of the enumerators; it yields an empty name.
    return {};
}

std::optional<LayoutPreset> layoutPresetByName(const QString& name) {
    // The comparison is case-sensitive, so "Classic" finds nothing.
    for (auto preset : kAllLayoutPresets)
        if (layoutPresetName(preset) == name) return preset;
    return std::nullopt;
}

QDebug operator<<(QDebug debug, LayoutPreset preset) {
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "LayoutPreset." << layoutPresetName(preset);
    return debug;
}

// arrangeGrid keeps its own switch with the same numbers, so change both together. The count
// ignores how many sets there are: fiveColumn answers 5 for two sets, where arrangeGrid makes two
// columns.
int presetColumnCount(LayoutPreset preset, int fallback) {
    switch (preset) {
        case LayoutPreset::twoColumn: return 2;
        case LayoutPreset::threeColumn: return 3;
        case LayoutPreset::fourColumn: return 4;
        case LayoutPreset::fiveColumn: return 5;
        case LayoutPreset::stacked:
        case LayoutPreset::rows:
        case LayoutPreset::bigGrid: return 1;
        default: return fallback;
    }
}

}  // namespace corvane::models
