#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace corvane::widgets {

// The two bars of the cross in a square of side `size` at the origin: one
// across and one down, each a quarter of the side thick, corners rounded by
// 0.07 of the side.
QRectF medicalCrossBar(double size, bool across);
double medicalCrossRadius(double size);
// Paints the cross centred in `square`.
void paintMedicalCross(QPainter& painter, const QRectF& square, const QColor& color);

// The cross icon of the emergency button.
class MedicalCross final : public QWidget {
    Q_OBJECT

public:
    MedicalCross(double size, QColor color, QWidget* parent = nullptr);

    double crossSize() const { return _size; }
    QColor color() const { return _color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _size;
    QColor _color;
};

}  // namespace corvane::widgets
