#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class QStackedWidget;

namespace corvane::widgets {

// The boot screen's progress spinner: an arc turning once a second while running
// and shown; stopped otherwise, so a covered screen does not tick.
class BootSpinner final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 36;

    explicit BootSpinner(QWidget* parent = nullptr);

    void setRunning(bool running);
    bool isTicking() const { return _timer.isActive(); }
    void setColor(const QColor& color);
    // Turns the arc to an angle by hand (shots: the same frame on every run).
    void setAngleForFrame(int degrees);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _follow();

    QTimer _timer;
    bool _running = false;
    int _angle = 0;
    QColor _color = QColor(0x4F, 0x8C, 0xFF);
};

// Adds a page to |stack| with a running spinner in its centre (a screen's loading state).
BootSpinner* addSpinnerPage(QStackedWidget* stack);

}  // namespace corvane::widgets
