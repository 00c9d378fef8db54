#pragma once

// The small preview a preset tile draws of the channel's real columns: one
// swatch per button (at most 8 a column, the rest told by a "+N" tag), laid out
// as the preset lays the board out. Geometry is in a unit square so the tile
// scales it; colours come from the theme when painted.

#include "models/board/grid_arrangement.h"
#include "models/board/layout_preset.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace corvane::screens::setup {

inline constexpr int kSwatchCap = 8;

struct SchematicSwatch {
    QRectF box;  // in the unit square
    int setIndex = 0;
    double opacity = 1.0;
};

struct SchematicTag {
    QRectF over;  // the part of the preview whose bottom right corner it sits in
    QString text;
};

struct Schematic {
    QList<SchematicSwatch> swatches;
    QList<SchematicTag> tags;
    bool isEmpty() const { return swatches.isEmpty(); }
};

// The entry, or 0 outside the list.
qint64 countAt(const QList<qint64>& counts, int index);
// (overflow, shown): shown is the count up to 8, overflow the rest.
std::pair<qint64, qint64> capped(const QList<qint64>& counts, int index);
QString overflowTag(qint64 overflow);

// The preview of a column-based preset's columns.
Schematic schematicOf(const QList<models::PageColumn>& columns, const QList<qint64>& counts);
// The preview of the dynamic preset: the first non-empty column large, one faint swatch per other.
Schematic dynamicSchematic(const QList<qint64>& counts);
// The tile's preview for a preset.
Schematic presetSchematic(models::LayoutPreset preset, const QList<qint64>& counts, const QList<qint64>& sizes);

// Paints a schematic into its rectangle.
class SchematicView final : public QWidget {
    Q_OBJECT

public:
    explicit SchematicView(QWidget* parent = nullptr);
    void setSchematic(Schematic schematic);
    const Schematic& schematic() const { return _schematic; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Schematic _schematic;
};

}  // namespace corvane::screens::setup
