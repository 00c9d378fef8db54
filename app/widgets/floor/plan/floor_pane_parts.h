#pragma once

// The pieces every side pane of the floor plan is made of: a title with its
// subtitle, sections under an upper-case heading, hint lines, and chips (raised
// buttons in a wrap, as many across as fit the pane).

#include "models/rooms/room_state.h"
#include "ui/theme/text_styles.h"
#include "widgets/corv_button.h"
#include "widgets/floor/plan/floor_colors.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace corvane::widgets::floor {

// Texts of a pane that run with the clock: rewritten every tick, not rebuilt.
using PaneLiveTexts = std::vector<std::function<void()>>;

// The theme's button styles by the role the panes give them.
enum class PaneStyle { normal, selected, secondary, send, destructive };

// The width of a grid chip: as many chips as fit the pane's inner width in
// steps of 128 px (at least two), with 8 px between them.
double chipWidth(double paneWidth);
// The pane's inner width: what a full-width control takes.
double paneInnerWidth(double paneWidth);

struct PaneKit {
    FloorColors colors;
    double paneWidth = 264;

    // Title (message size, two lines at most) over its subtitle; closable adds a "×" that runs onClose.
    QWidget* title(const QString& title, const QString& subtitle, std::function<void()> onClose = {}) const;
    // A heading (small size, weight 700, spaced) with 6 px under it, then the content.
    QWidget* section(const QString& heading, QWidget* content) const;
    QLabel* hint(const QString& text) const;
    // A plain line of text in a style, weight and colour.
    QLabel* text(const QString& text, ui::TextStyle style, int weight, const QColor& colour,
                 bool tabular = false) const;
    // One chip: the given style, else selected or normal; no tap: disabled. Width: the given, else a grid chip.
    CorvButton* chip(const QString& label, bool selected, std::function<void()> onTap,
                     std::optional<PaneStyle> style = std::nullopt, std::optional<double> width = std::nullopt) const;
    // A chip for a state button; one with a countdown shows a timer icon after its label.
    // A chip of a choice: a screen reader hears whether it is the chosen one.
    CorvButton* choiceChip(const QString& label, bool selected, std::function<void()> onTap,
                           std::optional<PaneStyle> style = std::nullopt,
                           std::optional<double> width = std::nullopt) const;
    CorvButton* stateChip(const models::RoomStateButton& button, bool selected, std::function<void()> onTap) const;
    // Widgets in wrapping rows, 8 px apart both ways.
    QWidget* wrap(const QList<QWidget*>& items) const;
    // Widgets one under the other with a gap.
    QWidget* column(const QList<QWidget*>& items, int gap) const;
    double fullWidth() const { return paneInnerWidth(paneWidth); }
};

// The style's colours in the theme.
CorvStyleFor paneStyleFor(PaneStyle style);

// Lays the widgets out one under the other in `box`, as PaneKit::column does.
void layOutColumn(QWidget* box, const QList<QWidget*>& items, int gap);

// A toolbar button (40 px high), also the panes' "×".
CorvButton* floorBarButton(const QString& label, int width, double font, PaneStyle style, const QString& key);

}  // namespace corvane::widgets::floor
