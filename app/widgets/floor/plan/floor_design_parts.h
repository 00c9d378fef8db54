#pragma once

// What the design panes share: the names a room may not take, the size
// presets, whole-number texts and their text fields.

#include "widgets/floor/floor_view_inputs.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;

namespace corvane::widgets::floor {

// A name a room may not take: a room of the board, an element of the plan or a
// staff name. Creating a room and renaming a room or a hallway refuse the same names.
bool floorNameTaken(const FloorViewData& data, const QStringList& staff, const QString& name);

struct FloorSizePreset {
    QString name;
    double w;
    double h;
};
const QList<FloorSizePreset>& roomSizePresets();
const QList<FloorSizePreset>& hallSizePresets();

// The value rounded to a whole number, as the size fields show it.
QString wholeText(double v);

// A pane's text field named `key` (tests and the refocus after a rebuild find it by that name).
QLineEdit* paneField(const QString& text, const QString& key, const QString& placeholder = {});

}  // namespace corvane::widgets::floor
