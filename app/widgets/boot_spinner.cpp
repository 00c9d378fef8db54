/*
 * Draws an arc over a faint ring and turns it from a timer. The wish to run and the widget's
 * visibility meet in one method, which starts or stops the timer after a change of either.
 */
#include "widgets/boot_spinner.h"

#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::widgets {
namespace {

// A full turn takes 360 / 12 = 30 ticks of 33 ms, so 990 ms.
constexpr int kTickMs = 33;
constexpr int kStepDegrees = 12;

}  // namespace

BootSpinner::BootSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSize, kSize);
    _timer.setInterval(kTickMs);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + kStepDegrees) % 360;
        update();
    });
}

void BootSpinner::setRunning(bool running) {
    _running = running;
    _follow();
}

void BootSpinner::setColor(const QColor& color) {
    _color = color;
    update();
}

void BootSpinner::setAngleForFrame(int degrees) {
    _angle = degrees % 360;
    update();
}

void BootSpinner::_follow() {
    if (_running && isVisible())
        _timer.start();
    else
        _timer.stop();
}

void BootSpinner::showEvent(QShowEvent*) { _follow(); }
void BootSpinner::hideEvent(QHideEvent*) { _follow(); }

void BootSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = 3.5;
    // A stroke lies half on each side of its path, so this inset keeps the whole ring inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = _color;
    track.setAlphaF(0.2);
    p.setPen(QPen(track, pen));
    p.drawEllipse(box);
    // At angle 0 the arc starts at 12 o'clock, because Qt counts from 3 o'clock.
    p.setPen(QPen(_color, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles: sixteenths of a degree, counter-clockwise; turn clockwise.
    p.drawArc(box, (90 - _angle) * 16, -100 * 16);
}

BootSpinner* addSpinnerPage(QStackedWidget* stack) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* spinner = new BootSpinner(page);
    spinner->setRunning(true);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    stack->addWidget(page);
    return spinner;
}

}  // namespace corvane::widgets
