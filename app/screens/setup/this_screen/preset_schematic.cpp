/*
 * Turns the button count of each set into swatch rectangles and "+N" tags in a unit square, then
 * scales and paints them. presetSchematic picks the route: the dynamic preset is laid out from the
 * counts alone, any other goes through models::arrangeGrid and then schematicOf. The layout
 * functions carry set indexes, not colours or pixels, so SchematicView can repaint the stored
 * result at another size or theme without a new layout.
 */
#include "screens/setup/this_screen/preset_schematic.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QPainter>

namespace corvane::screens::setup {

namespace {

constexpr int kSchematicMergedRow = 4;
constexpr double kSchematicFaint = 0.32;

// Swatches of one set stacked in the box, with its tag.
void schematicSwatchColumn(Schematic& out, int setIndex, const QList<qint64>& counts, const QRectF& box) {
    const auto [overflow, shown] = capped(counts, setIndex);
    if (shown < 1) return;
    // The shown swatches fill the whole box, so fewer buttons give taller ones: 2 buttons take
    // half the height each, 8 or more take an eighth.
    const double h = box.height() / double(shown);
    for (qint64 i = 0; i < shown; ++i)
        out.swatches << SchematicSwatch{QRectF(box.left(), box.top() + h * double(i), box.width(), h), setIndex};
    if (overflow >= 1) out.tags << SchematicTag{box, overflowTag(overflow)};
}

// Stacks the sets of one column, sharing the height by their full counts, not the capped ones.
// Sets of 12 and 4 buttons get 0.75 and 0.25 of the box; the first still shows 8 swatches, with
// "+4".
void schematicOneColumn(Schematic& out, const models::PageColumn& column, const QList<qint64>& counts,
                        const QRectF& box) {
    QList<int> kept;
    qint64 total = 0;
    for (const models::SetSlot& slot : column.setSlots) {
        // Slots that point outside the counts or at an empty set take no height, so the remaining
        // sets close the gap. When none remain, the loop below does not run and the zero total is
        // never divided by.
        if (slot.setIndex < 0 || slot.setIndex >= counts.size() || counts[slot.setIndex] <= 0) continue;
        kept << slot.setIndex;
        total += std::max<qint64>(1, counts[slot.setIndex]);
    }
    double top = box.top();
    for (const int index : std::as_const(kept)) {
        const double h = box.height() * double(std::max<qint64>(1, counts[index])) / double(total);
        schematicSwatchColumn(out, index, counts, QRectF(box.left(), top, box.width(), h));
        top += h;
    }
}

// Pours the sets of the column into one shared grid, four cells to a row, in slot order. Each cell
// keeps its own set index, so the sets stay distinguishable by colour. The cap applies per set,
// while their overflows add up to a single tag.
void schematicMergedColumn(Schematic& out, const models::PageColumn& column, const QList<qint64>& counts,
                           const QRectF& box) {
    QList<int> cells;
    qint64 overflow = 0;
    for (const models::SetSlot& slot : column.setSlots) {
        const auto [over, shown] = capped(counts, slot.setIndex);
        for (qint64 i = 0; i < shown; ++i) cells << slot.setIndex;
        overflow += over;
    }
    if (cells.isEmpty()) return;
    // Rounds up so a partly filled last row counts: 9 cells give (9 + 3) / 4 = 3 rows.
    const int rows = int((cells.size() + kSchematicMergedRow - 1) / kSchematicMergedRow);
    const double w = box.width() / kSchematicMergedRow, h = box.height() / rows;
    for (int i = 0; i < cells.size(); ++i)
        out.swatches << SchematicSwatch{
            QRectF(box.left() + w * (i % kSchematicMergedRow), box.top() + h * (i / kSchematicMergedRow), w, h),
            cells[i]};
    if (overflow >= 1) out.tags << SchematicTag{box, overflowTag(overflow)};
}

}  // namespace

qint64 countAt(const QList<qint64>& counts, int index) {
    return index >= 0 && index < counts.size() ? counts[index] : 0;
}

// The overflow comes first in the pair: a count of 11 gives {3, 8}. An index outside the list or a
// negative count gives {0, 0}.
std::pair<qint64, qint64> capped(const QList<qint64>& counts, int index) {
    const qint64 count = std::max<qint64>(0, countAt(counts, index));
    const qint64 shown = std::min<qint64>(count, kSwatchCap);
    return {count - shown, shown};
}

QString overflowTag(qint64 overflow) { return QStringLiteral("+") + QString::number(overflow); }

Schematic schematicOf(const QList<models::PageColumn>& columns, const QList<qint64>& counts) {
    Schematic out;
    if (columns.isEmpty()) return out;
    const QRectF unit(0, 0, 1, 1);
    // The shared grid is used only when the merged column stands alone; among several columns the
    // flag is not looked at.
    if (columns.size() == 1 && columns.constFirst().merged) {
        schematicMergedColumn(out, columns.constFirst(), counts, unit);
        return out;
    }
    double total = 0;
    // A flex below 1 counts as 1, here and in the width below, so the widths add up to the full
    // square. Flexes 2, 1, 1 give 0.5, 0.25, 0.25.
    for (const models::PageColumn& column : columns) total += double(std::max<qint64>(1, column.flex));
    double left = 0;
    for (const models::PageColumn& column : columns) {
        const double w = double(std::max<qint64>(1, column.flex)) / total;
        schematicOneColumn(out, column, counts, QRectF(left, 0, w, 1));
        left += w;
    }
    return out;
}

// Counts 5, 0, 2, 1 give set 0 the left three quarters with five swatches; sets 2 and 3 share the
// right quarter as one faint swatch each, half the height, without a tag for their counts.
Schematic dynamicSchematic(const QList<qint64>& counts) {
    Schematic out;
    QList<int> nonEmpty;
    for (int i = 0; i < counts.size(); ++i)
        if (counts[i] > 0) nonEmpty << i;
    if (nonEmpty.isEmpty()) return out;
    const bool more = nonEmpty.size() > 1;
    const double mainWidth = more ? 0.75 : 1.0;
    schematicSwatchColumn(out, nonEmpty.constFirst(), counts, QRectF(0, 0, mainWidth, 1));
    if (!more) return out;
    const double h = 1.0 / double(nonEmpty.size() - 1);
    for (int i = 1; i < nonEmpty.size(); ++i)
        out.swatches << SchematicSwatch{QRectF(mainWidth, h * (i - 1), 1 - mainWidth, h), nonEmpty[i], kSchematicFaint};
    return out;
}

Schematic presetSchematic(models::LayoutPreset preset, const QList<qint64>& counts, const QList<qint64>& sizes) {
    if (preset == models::LayoutPreset::dynamicFlow) return dynamicSchematic(counts);
    return schematicOf(models::arrangeGrid(preset, counts, sizes), counts);
}

// Mouse events pass through to the widget underneath, so the preview does not swallow clicks meant
// for the tile.
SchematicView::SchematicView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void SchematicView::setSchematic(Schematic schematic) {
    _schematic = std::move(schematic);
    update();
}

void SchematicView::paintEvent(QPaintEvent*) {
    if (_schematic.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const QList<ui::CorvButtonStyle>& styles = theme.buttons().palette;
    const QSizeF size = rect().size();
    const auto place = [&](const QRectF& unit) {
        return QRectF(unit.left() * size.width(), unit.top() * size.height(), unit.width() * size.width(),
                      unit.height() * size.height());
    };
    p.setPen(Qt::NoPen);
    for (const SchematicSwatch& swatch : std::as_const(_schematic.swatches)) {
        p.setOpacity(swatch.opacity);
        // Set indexes beyond the palette wrap round to its start; with 5 styles, set 6 takes style
        // 1.
        p.setBrush(styles.at(swatch.setIndex % styles.size()).top);
        // One pixel off each side leaves a two pixel gap between neighbouring swatches.
        p.drawRoundedRect(place(swatch.box).adjusted(1, 1, -1, -1), 1.5, 1.5);
    }
    // The last swatch may have been a faint one, and its opacity would carry over to the tags.
    p.setOpacity(1);
    const QFont f = ui::textFont(ui::TextStyle::tiny, font());
    p.setFont(f);
    for (const SchematicTag& tag : std::as_const(_schematic.tags)) {
        const QRectF over = place(tag.over);
        const QFontMetricsF metrics(f);
        const QRectF box(over.right() - metrics.horizontalAdvance(tag.text) - 3, over.bottom() - metrics.height(),
                         metrics.horizontalAdvance(tag.text) + 3, metrics.height());
        // The pen is cleared for each tag because the previous one left it white for its text,
        // which would outline this box.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(box, 2, 2);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, tag.text);
    }
}

}  // namespace corvane::screens::setup
