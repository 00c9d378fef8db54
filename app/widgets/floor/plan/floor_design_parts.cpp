/*
 * Keeps in one place what the design panes have in common, so that rooms and hallways refuse the
 * same names and build their fields alike. The preset lists are the only lasting data: each is
 * built on first use and handed out by reference.
 */
#include "widgets/floor/plan/floor_design_parts.h"

#include <QLineEdit>

#include <cmath>

namespace corvane::widgets::floor {

bool floorNameTaken(const FloorViewData& data, const QStringList& staff, const QString& name) {
    return data.roomNames.contains(name) || data.plan.byName(name) || staff.contains(name);
}

const QList<FloorSizePreset>& roomSizePresets() {
    static const QList<FloorSizePreset> presets{
        {"Small", 160, 128}, {"Medium", 208, 160}, {"Large", 288, 192}, {"Wide", 352, 176}, {"Tall", 208, 288}};
    return presets;
}

const QList<FloorSizePreset>& hallSizePresets() {
    static const QList<FloorSizePreset> presets{{"Across", 480, 72}, {"Down", 72, 360}};
    return presets;
}

// Halves go away from zero: 72.5 gives 73.
QString wholeText(double v) { return QString::number(std::llround(v)); }

QLineEdit* paneField(const QString& text, const QString& key, const QString& placeholder) {
    auto* field = new QLineEdit(text);
    field->setObjectName(key);
    field->setPlaceholderText(placeholder);
    // A screen reader names the field even once text hides the placeholder.
    field->setAccessibleName(placeholder);
    return field;
}

}  // namespace corvane::widgets::floor
