/*
 * Draws a drafted plan in miniature. `sketchExtent` finds the box around the drawable elements,
 * `extentAspect` turns it into the widget's height for a width, and `layout` scales each element
 * into the space given. `paintEvent` draws what `layout` returns, so the drawing and any caller of
 * `layout` agree on the places.
 */
#include "widgets/floor/photo/plan_sketch.h"

#include "ui/theme/text_styles.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace corvane::widgets::floor {

namespace {

// Used for both the extent and the layout, so an element that is skipped in one cannot shift the
// other. Staff are left out whatever their size.
bool drawable(const models::FloorElement& e) {
    return std::isfinite(e.x()) && std::isfinite(e.y()) && std::isfinite(e.w()) && std::isfinite(e.h()) && e.w() > 0 &&
           e.h() > 0 && e.kind() != models::FloorElementKind::staff;
}

}  // namespace

std::optional<QRectF> sketchExtent(const QList<models::FloorElement>& elements) {
    std::optional<QRectF> box;
    for (const models::FloorElement& e : elements) {
        if (!drawable(e)) continue;
        const QRectF r(e.x(), e.y(), e.w(), e.h());
        box = box ? box->united(r) : r;
    }
    // Finite elements can still span an infinite box: x of -1e308 and 1e308 overflow when united.
    // The negated comparisons also turn away NaN.
    if (!box || !(box->width() > 0) || !(box->height() > 0) || !std::isfinite(box->width()) ||
        !std::isfinite(box->height()))
        return std::nullopt;
    return box;
}

// A 6 by 3 plan gives 2.0; 10 by 2 would give 5 and is held at 3.2, and 2 by 4 would give 0.5 and
// is held at 1.0.
double extentAspect(const QList<models::FloorElement>& elements) {
    const auto box = sketchExtent(elements);
    if (!box) return 1.6;
    return std::clamp(box->width() / box->height(), 1.0, 3.2);
}

PlanSketch::PlanSketch(SketchColors colors, QWidget* parent) : QWidget(parent), _colors(std::move(colors)) {
    setObjectName(QStringLiteral("photo-plan-preview"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// New elements can change the aspect and with it the height, so the layout is told as well as the
// painter. Equal elements cost neither.
void PlanSketch::setElements(const QList<models::FloorElement>& elements) {
    if (elements == _elements) return;
    _elements = elements;
    updateGeometry();
    update();
}

int PlanSketch::heightForWidth(int width) const { return int(std::lround(width / extentAspect(_elements))); }

// One scale serves both directions, so shapes are kept. An extent of 6 by 3 in a 600 by 300 box
// gives s = 96: the element at x 4, 2 wide and 3 high, lands at x 388, y 4, sized 192 by 288.
QList<QPair<QString, QRectF>> PlanSketch::layout(const QList<models::FloorElement>& elements, QSizeF box) {
    QList<QPair<QString, QRectF>> out;
    const auto extent = sketchExtent(elements);
    if (!extent || box.isEmpty()) return out;
    const double s = 0.96 * std::min(box.width() / extent->width(), box.height() / extent->height());
    if (!std::isfinite(s) || s <= 0) return out;
    for (const models::FloorElement& e : elements) {
        if (!drawable(e)) continue;
        out.append({e.name(),
                    QRectF((e.x() - extent->left()) * s + 4, (e.y() - extent->top()) * s + 4, e.w() * s, e.h() * s)});
    }
    return out;
}

void PlanSketch::paintEvent(QPaintEvent*) {
    const QList<QPair<QString, QRectF>> placed = layout(_elements, QSizeF(size()));
    if (placed.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn elements by name: hallway, and waiting room.
    QHash<QString, QPair<bool, bool>> kinds;
    for (const models::FloorElement& e : _elements) kinds.insert(e.name(), {e.isHall(), e.waiting()});
    QColor hall = _colors.hall;
    hall.setAlphaF(0.35);
    // Hallways are filled in a pass of their own, so room outlines and names lie on top of them.
    for (const auto& [name, rect] : placed)
        if (kinds.value(name).first) p.fillRect(rect, hall);
    const QFont font = ui::textFont(ui::TextStyle::small, this->font(), QFont::DemiBold);
    for (const auto& [name, rect] : placed) {
        const auto [isHall, waiting] = kinds.value(name);
        if (isHall) continue;
        QColor line = waiting ? _colors.waiting : _colors.ink;
        QColor fill = line;
        fill.setAlphaF(0.08);
        p.fillRect(rect, fill);
        p.setPen(QPen(line, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect);
        // The name: two lines at most, the last cut with "…".
        const double width = std::max(0.0, rect.width() - 6);
        QTextLayout text(name, font);
        text.beginLayout();
        QStringList lines;
        for (int i = 0; i < 2; ++i) {
            QTextLine l = text.createLine();
            if (!l.isValid()) break;
            l.setLineWidth(width);
            lines << name.mid(l.textStart(), l.textLength());
        }
        text.endLayout();
        if (lines.isEmpty()) continue;
        const QFontMetricsF fm(font);
        // The lines are still untrimmed here, so their lengths add up to the whole name when it
        // fits: "Reception " and "desk" make 14 of 14.
        const int shownChars = int(lines.join(QString()).size());
        if (shownChars < name.size())
            lines.last() = fm.elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, width);
        p.setFont(font);
        p.setPen(_colors.ink);
        // `drawText` at a point takes the baseline, hence the ascent.
        double y = rect.top() + 3 + fm.ascent();
        for (const QString& l : lines) {
            p.drawText(QPointF(rect.left() + 3, y), l.trimmed());
            y += fm.lineSpacing();
        }
    }
}

}  // namespace corvane::widgets::floor
