#pragma once

// The type of every pack: each role a fixed size and weight. Colours come from
// the theme; sizes and weights come from here, so a screen names what a text is
// (a caption, a title) instead of its pixels. A site that needs more or less
// emphasis than its role's weight passes its own.

#include <QFont>

class QWidget;

namespace corvane::ui {

enum class TextStyle {
    tiny,         // 7, bold: letters inside a miniature drawing
    badge,        // 10, bold: tags and small caps on tiles
    caption,      // 11: chart labels, pill texts, quiet status
    footnote,     // 11.5: notes under a figure
    small,        // 12: hints, notes, subtitles under a row's title
    label,        // 12.5: a panel's caption and a tile's label
    meta,         // 13: secondary lines, times, counts
    row,          // 13.5: a list row's text on the dashboards
    body,         // 14: running text and row titles
    lead,         // 15: a stand-out line, text buttons
    subtitle,     // 16, demibold: a block's title, entry fields
    strong,       // 17, bold: a headline inside a card or strip
    message,      // 18: the one line of an empty screen
    dialogTitle,  // 19, demibold
    title,        // 20, demibold: a card's or dialog's title
    heading,      // 22, bold: a page's heading, big entry fields
    headline,     // 24, extra bold: a full card's message
    banner,       // 26, black: the emergency takeover's header
    display,      // 28, bold: the product name on the about screen
    hero,         // 34, extra bold: the sign-in title
};

struct TextLook {
    double pixels;  // a whole number except on the dashboards' in-between sizes
    QFont::Weight weight;
};

TextLook textLook(TextStyle style);
// The style's size in whole pixels, for code that computes from it.
int textPixels(TextStyle style);

// `base` (family, italic, spacing...) at the style's size and weight, or at `weight`.
QFont textFont(TextStyle style, QFont base);
QFont textFont(TextStyle style, QFont base, QFont::Weight weight);
// Sets the widget's own font to textFont(style, its font[, weight]).
void setTextStyle(QWidget* widget, TextStyle style);
void setTextStyle(QWidget* widget, TextStyle style, QFont::Weight weight);

}  // namespace corvane::ui
