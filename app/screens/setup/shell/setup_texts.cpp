/*
 * Turns a switch's state and a layout preset into the English text that setup uses for them.
 */
#include "screens/setup/shell/setup_texts.h"

namespace corvane::screens::setup {

// The suffix brings its own colon and space, so `what` comes without them: "Several rooms" and
// false give "Several rooms: off".
QString onOff(const QString& what, bool on) { return what + (on ? QStringLiteral(": on") : QStringLiteral(": off")); }

QString presetDisplayName(models::LayoutPreset preset) {
    switch (preset) {
        case models::LayoutPreset::classic: return QStringLiteral("Classic");
        case models::LayoutPreset::fourColumn: return QStringLiteral("Four column");
        case models::LayoutPreset::fiveColumn: return QStringLiteral("Five column");
        case models::LayoutPreset::twoColumn: return QStringLiteral("Two column");
        case models::LayoutPreset::stacked: return QStringLiteral("Stacked");
        case models::LayoutPreset::rows: return QStringLiteral("Rows");
        case models::LayoutPreset::bigGrid: return QStringLiteral("Big grid");
        case models::LayoutPreset::messageFirst: return QStringLiteral("Message first");
        case models::LayoutPreset::threeColumn: return QStringLiteral("Three column");
        case models::LayoutPreset::dynamicFlow: return QStringLiteral("Dynamic");
    }
    // A value outside the enum is named like the classic preset, so the result is never empty.
    return QStringLiteral("Classic");
}

}  // namespace corvane::screens::setup
