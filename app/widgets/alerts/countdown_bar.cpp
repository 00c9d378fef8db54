/*
 * Paints the countdown as a bar filled from the left; setProgress() keeps the value as given, and
 * countdownFill() clamps it when the width is worked out.
 */
#include "widgets/alerts/countdown_bar.h"

#include "widgets/alerts/banner_metrics.h"

#include <QPainter>

namespace corvane::widgets {

CountdownBar::CountdownBar(int height, QColor fill, QWidget* parent) : QWidget(parent), _fill(std::move(fill)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar takes no mouse input, so clicks on it go to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CountdownBar::setProgress(double progress) {
    if (progress == _progress) return;
    _progress = progress;
    update();
}

double CountdownBar::filledWidth() const { return width() * countdownFill(_progress); }

void CountdownBar::setFillColor(const QColor& color) {
    _fill = color;
    update();
}

void CountdownBar::paintEvent(QPaintEvent*) {
    const double filled = filledWidth();
    if (filled <= 0) return;
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, filled, height()), _fill);
}

}  // namespace corvane::widgets
