/*
 * Keeps one table of size and weight per text role and applies it to fonts and widgets. The other
 * functions all read textLook: textPixels rounds its size, textFont puts size and weight on a base
 * font and leaves the family alone, and setTextStyle passes a widget's own font through textFont.
 */
#include "ui/theme/text_styles.h"

#include <QWidget>

#include <cmath>

namespace corvane::ui {

TextLook textLook(TextStyle style) {
    switch (style) {
        case TextStyle::tiny: return {7, QFont::Bold};
        case TextStyle::badge: return {10, QFont::Bold};
        case TextStyle::caption: return {11, QFont::Normal};
        case TextStyle::footnote: return {11.5, QFont::Normal};
        case TextStyle::small: return {12, QFont::Normal};
        case TextStyle::label: return {12.5, QFont::Normal};
        case TextStyle::meta: return {13, QFont::Normal};
        case TextStyle::row: return {13.5, QFont::Normal};
        case TextStyle::body: return {14, QFont::Normal};
        case TextStyle::lead: return {15, QFont::Normal};
        case TextStyle::subtitle: return {16, QFont::DemiBold};
        case TextStyle::strong: return {17, QFont::Bold};
        case TextStyle::message: return {18, QFont::Normal};
        case TextStyle::dialogTitle: return {19, QFont::DemiBold};
        case TextStyle::title: return {20, QFont::DemiBold};
        case TextStyle::heading: return {22, QFont::Bold};
        case TextStyle::headline: return {24, QFont::ExtraBold};
        case TextStyle::banner: return {26, QFont::Black};
        case TextStyle::display: return {28, QFont::Bold};
        case TextStyle::hero: return {34, QFont::ExtraBold};
    }
    // Reached only by a value outside the enum, which gets the body look. Leaving out a default
    // label lets compilers warn about a role without a case.
    return {14, QFont::Normal};
}

// lround takes halves away from zero: 11.5 gives 12 and 12.5 gives 13.
int textPixels(TextStyle style) { return int(std::lround(textLook(style).pixels)); }

QFont textFont(TextStyle style, QFont base) { return textFont(style, std::move(base), textLook(style).weight); }

QFont textFont(TextStyle style, QFont base, QFont::Weight weight) {
    // 12 is set as 12 pixels, while 11.5 becomes 11.5 * 72 / 96 = 8.625 points. Either setter
    // replaces the size that base came with.
    const double pixels = textLook(style).pixels;
    // Qt takes only whole pixel sizes; an in-between size goes in points at 96 dpi.
    if (pixels == std::floor(pixels))
        base.setPixelSize(int(pixels));
    else
        base.setPointSizeF(pixels * 72.0 / 96.0);
    base.setWeight(weight);
    return base;
}

void setTextStyle(QWidget* widget, TextStyle style) { widget->setFont(textFont(style, widget->font())); }

void setTextStyle(QWidget* widget, TextStyle style, QFont::Weight weight) {
    widget->setFont(textFont(style, widget->font(), weight));
}

}  // namespace corvane::ui
