#pragma once

#include <QPainter>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace corvane::widgets {

// A fixed-height canvas drawn by a painter function. The owner calls update()
// only when the chart's data changed, so an unchanged chart never repaints.
class PaintedChart final : public QWidget {
    Q_OBJECT

public:
    using Paint = std::function<void(QPainter&, QSizeF)>;

    PaintedChart(const QString& objectName, const QString& accessibleName, int height, QWidget* parent = nullptr);

    void setPaint(Paint paint) { _paint = std::move(paint); }
    int paintCount() const { return _paintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Paint _paint;
    int _paintCount = 0;
};

}  // namespace corvane::widgets
