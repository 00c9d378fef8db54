/*
 * Turns the window's logical size into a size class, derives the banner's height, font sizes and
 * line count from it, and settles when Acknowledge is offered and how full the countdown bar is.
 */
#include "widgets/alerts/banner_metrics.h"

#include "ui/theme/text_styles.h"

#include <algorithm>
#include <cmath>

namespace corvane::widgets {

ScreenClass ScreenClass::of(QSizeF windowSize) {
    return ScreenClass{windowSize.height() < 500, windowSize.width() < 600};
}

double bannerHeight(ScreenClass screen, bool classicView) {
    if (!screen.compact()) return classicView ? 140 : 70;
    return screen.isShort ? 40.8 : 84;
}

int bannerFontSize(ScreenClass screen) {
    if (screen.isShort) return 24;
    return screen.compact() ? 30 : 44;
}

int bannerMaxLines(ScreenClass screen) { return screen.isShort ? 1 : 2; }

int bannerHintSize(ScreenClass screen) {
    return ui::textPixels(screen.compact() ? ui::TextStyle::body : ui::TextStyle::title);
}

bool acknowledgeOffered(bool emergency, bool replyPage, bool acknowledgeInsteadOfReplies) {
    return emergency || replyPage || acknowledgeInsteadOfReplies;
}

double countdownFill(double progress) {
    // A NaN would come through the clamp as NaN, so it is caught first and shows a full bar.
    if (std::isnan(progress)) return 1.0;
    return 1.0 - std::clamp(progress, 0.0, 1.0);
}

}  // namespace corvane::widgets
