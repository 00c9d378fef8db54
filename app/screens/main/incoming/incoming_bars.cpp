/*
 * Builds snack bars for the incoming parts and hands them to the messenger or to the screen's bar
 * queue, whichever is present and fits.
 */
#include "screens/main/incoming/incoming_bars.h"

#include "ui/bottom_bars.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_styles.h"

namespace corvane::screens {

void IncomingBars::show(const QString& text, std::chrono::milliseconds duration,
                        std::optional<QColor> background) const {
    // Without a messenger the note is dropped; the bar queue takes only failures.
    if (!_messenger) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.duration = duration;
    bar.background = background;
    _messenger->show(std::move(bar));
}

void IncomingBars::showFailure(const QString& text, std::function<void()> retry, bool small) const {
    // One target is enough: the queue is preferred, and the messenger serves when there is none.
    if (!_messenger && !_bars) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.duration = ui::kSnackBarPersistentDuration;
    bar.persist = true;
    bar.background = ui::sharedMarks().failure;
    bar.action = ui::SnackBarAction{QStringLiteral("RETRY"), std::move(retry)};
    if (small) bar.textPixelSize = ui::textPixels(ui::TextStyle::small);
    bar.key = QStringLiteral("incoming-failure-bar");
    if (_bars)
        _bars->showFailureBar(std::move(bar));
    else
        _messenger->show(std::move(bar));
}

void IncomingBars::hide() const {
    // Reaches only the messenger; a failure bar given to the queue is not withdrawn here.
    if (_messenger) _messenger->hideCurrent();
}

}  // namespace corvane::screens
