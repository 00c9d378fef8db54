#pragma once

// Colours in words, for a screen reader: a swatch is heard as "Green", not as a number.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::ui {

// The everyday name of the colour: "Red", "Orange", "Amber", "Yellow", "Lime",
// "Green", "Teal", "Cyan", "Blue", "Purple", "Pink", "Brown", "Blue grey", "Grey",
// "Black" or "White".
QString colourName(const QColor& colour);

// The names of a row of colours; a name heard twice is told apart by its count ("Amber",
// "Amber 2"), as two swatches of one colour still choose different places.
QStringList colourNames(const QList<QColor>& colours);

}  // namespace corvane::ui
