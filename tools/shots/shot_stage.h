#pragma once

// The stage a screenshot is taken on: a themed root window of a given size,
// with the app's background, a theme scope and a snack bar messenger, and
// helpers to place what a state shows and to let animations run.

#include "models/layout/packs.h"

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace corvane::ui {
class SnackBarMessenger;
}

namespace corvane::shots {

class ShotStage final : public QWidget {
    Q_OBJECT

public:
    ShotStage(QSize size, models::ThemePack pack);

    // Puts a control in the middle of the stage, `width` wide (its size hint
    // when 0); a caption names the state above it.
    void centre(QWidget* control, int width = 0);
    // A column of controls in the middle, each `width` wide, `spacing` apart.
    void column(const QList<QWidget*>& controls, int width, int spacing = 16);
    // Fills the whole stage with a screen.
    void fill(QWidget* screen);

    // Runs the event loop until the condition holds or `timeoutMs` passes.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 2000);
    // Lets pending layout, paint and short animations finish.
    void settle(int ms = 50);
    // Holds every animation on the stage at a set point: looping glows and
    // pulses paused at their peak, finite ones (slides, scrolls) at their end,
    // spinners at the top.
    void freezeAnimations();
    // The stage once it stops changing: animations frozen, layouts done, and two
    // grabs a little apart alike (or the last one after `timeoutMs`, with
    // `still` false).
    QPixmap stillShot(bool* still = nullptr, int timeoutMs = 3000);

    ui::SnackBarMessenger* messenger() const { return _messenger; }
    QWidget* content() const { return _content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _content;
    ui::SnackBarMessenger* _messenger;
};

// Sends a left-button press (and, with `release`, the release) to the widget's point.
void pressAt(QWidget* widget, QPoint point, bool release = false);

}  // namespace corvane::shots
