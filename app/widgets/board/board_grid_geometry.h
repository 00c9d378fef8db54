#pragma once

// The board's button grid for a preset: how wide each screen column is, how
// stacked sets share a column's height, and where every button goes. Pure:
// sizes in, rectangles out; text measurement comes from the metrics source.

#include "models/board/board.h"
#include "models/board/layout_preset.h"
#include "widgets/board/set_column_geometry.h"
#include "widgets/board/set_metrics_source.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

namespace corvane::widgets {

// Hostile layouts are cut to this much, so a layout never freezes the window.
inline constexpr int kMaxBoardSets = 64;
inline constexpr int kMaxSetButtons = 500;
inline constexpr int kMaxBoardButtons = 2000;

inline constexpr double kMergedRowHeight = 56;
inline constexpr int kMergedRowButtons = 4;

struct BoardSetInput {
    QStringList labels;
    QList<bool> fullWidth;
    qint64 size = 1;
};

struct BoardGridInput {
    models::LayoutPreset preset = models::LayoutPreset::classic;
    QList<BoardSetInput> sets;
    int dynamicStep = 0;
    bool compact = false;
};

struct BoardButton {
    int set = 0;
    int item = 0;
    QRectF rect;  // in its region's content coordinates
};

// One scrolling area of the board: a set column or the merged grid.
struct BoardRegion {
    QRectF viewport;  // in the board's coordinates
    double contentHeight = 0;
    int setIndex = -1;  // -1 for the merged grid
    int subColumns = 1;
    bool fits = true;
    QList<BoardButton> buttons;

    bool scrolls() const { return contentHeight > viewport.height() + 0.5; }
};

struct BoardGridGeometry {
    bool noButtons = false;  // show the no-buttons card instead
    QList<BoardRegion> regions;
    int droppedButtons = 0;  // buttons beyond the caps, not laid out
};

// How many buttons of each set are laid out under the caps (0 past the last set).
QList<qsizetype> buttonsLaidOut(const QList<qsizetype>& setSizes);

// The input of a board's sets: each item's label and full-width flag, each set's size.
BoardGridInput boardGridInputFrom(const models::Board& board, models::LayoutPreset preset, int dynamicStep,
                                  bool compact);

// The sets of the board that have labels, in order: the steps of the dynamic flow.
QList<int> dynamicOrder(const BoardGridInput& input);

BoardGridGeometry layoutBoardGrid(const BoardGridInput& input, QSizeF available, SetMetricsSource& source);

}  // namespace corvane::widgets
