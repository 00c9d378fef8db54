#include "widgets/alerts/banner_fit.h"

#include "ui/fit_text.h"

#include <cmath>

namespace corvane::widgets {
namespace {

constexpr double kFitLineHeight = 1.2;
constexpr double kMargin = 12;
constexpr int kSmallest = 12;
// No banner holds this many characters even at the smallest size, so longer
// text (a large paste) is not measured at all.
constexpr qsizetype kMaxMeasuredChars = 2000;

}  // namespace

BannerFit bannerFit(const QString& text, ScreenClass screen, bool classicView, double width, const QFont& font,
                    double textScale) {
    const int base = bannerFontSize(screen);
    if (text.trimmed().isEmpty() || width <= 0) return {base, bannerMaxLines(screen)};
    const double available = bannerHeight(screen, classicView) - kMargin;
    const double scale = textScale > 0 ? textScale : 1.0;
    const auto linesFor = [&](int size) {
        // A hair of slack: 40.8 - 12 holds exactly one line of 24.
        return std::max(1, int(std::floor(available / (size * kFitLineHeight) + 1e-9)));
    };
    const auto fits = [&](int size) {
        QFont f = font;
        f.setPixelSize(std::max(1, int(std::lround(size * scale))));
        f.setWeight(QFont::ExtraBold);
        return ui::textFits(text, f, QSizeF(width, available + 0.5), linesFor(size), kFitLineHeight);
    };
    if (text.size() > kMaxMeasuredChars) return {kSmallest, linesFor(kSmallest)};
    if (fits(base)) return {base, linesFor(base)};
    int low = kSmallest;
    int high = base;
    int best = kSmallest;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (fits(mid)) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return {best, linesFor(best)};
}

}  // namespace corvane::widgets
