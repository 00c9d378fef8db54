#pragma once

// The snack bars the incoming parts show: short notes through the messenger and
// failure bars with RETRY through the screen's bar queue, so undo bars wait behind them.

#include <QColor>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::ui {
class BottomBars;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

class IncomingBars {
public:
    // Either may be null.
    IncomingBars(ui::SnackBarMessenger* messenger, ui::BottomBars* bars) : _messenger(messenger), _bars(bars) {}

    void show(const QString& text, std::chrono::milliseconds duration, std::optional<QColor> background = {}) const;
    void showFailure(const QString& text, std::function<void()> retry, bool small = false) const;
    void hide() const;
    // The window's messenger: it outlives the screen.
    ui::SnackBarMessenger* messenger() const { return _messenger; }

private:
    ui::SnackBarMessenger* _messenger;
    ui::BottomBars* _bars;
};

}  // namespace corvane::screens
