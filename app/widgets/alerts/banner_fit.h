#pragma once

#include "widgets/alerts/banner_metrics.h"

#include <QFont>
#include <QString>

namespace corvane::widgets {

// The compose text's size and line limit in the banner.
struct BannerFit {
    int fontSize = 0;
    int lines = 1;
    friend bool operator==(const BannerFit&, const BannerFit&) = default;
};

// The compose text starts at the banner's font size; when it does not fit the
// banner's height (less a margin of 12) at that size, the largest whole size
// from 12 up that fits is used (12 when none does). A size may use as many lines
// of 1.2 times itself as the height holds, at least one. `textScale` is the
// user's text scaling; `font` gives the family.
BannerFit bannerFit(const QString& text, ScreenClass screen, bool classicView, double width, const QFont& font,
                    double textScale = 1.0);

}  // namespace corvane::widgets
