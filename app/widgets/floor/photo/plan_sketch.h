#pragma once

// A small drawing of a drafted floor plan: hallways tinted, rooms outlined
// with their names, scaled into whatever box it gets. Elements without a
// positive, finite size are left out, so a hostile draft never yields an
// infinite or undefined scale.

#include "models/floor/floor_plan.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

namespace corvane::widgets::floor {

// The smallest box holding every drawable element; none when it has no area.
std::optional<QRectF> sketchExtent(const QList<models::FloorElement>& elements);
// Width over height of that box, clamped to 1.0 .. 3.2; 1.6 without one.
double extentAspect(const QList<models::FloorElement>& elements);

struct SketchColors {
    QColor ink;
    QColor hall;
    QColor waiting;
};

class PlanSketch final : public QWidget {
    Q_OBJECT

public:
    explicit PlanSketch(SketchColors colors, QWidget* parent = nullptr);

    void setElements(const QList<models::FloorElement>& elements);
    // Where each drawn element lands in a box of that size, by name (rooms and hallways).
    static QList<QPair<QString, QRectF>> layout(const QList<models::FloorElement>& elements, QSizeF box);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SketchColors _colors;
    QList<models::FloorElement> _elements;
};

}  // namespace corvane::widgets::floor
